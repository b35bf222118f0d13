// One typed function per command: the table's name and argument shapes decide
// what each accepts, and its reply type what each resolves with.
import { invoke } from '../bridge';
import { commandTable, type ArgSpec, type CommandName, type CommandSpec } from './command-table';

interface ValueOfArgType {
  string: string;
  boolean: boolean;
  integer: number;
  'string[]': string[];
  object: object;
}

type ArgValue<Spec extends ArgSpec> = ValueOfArgType[Spec['type']];

type SpecOf<Name extends CommandName> = (typeof commandTable)[Name];

type ArgsOfSpecs<Specs> = {
  -readonly [Key in keyof Specs as Specs[Key] extends { required: true } ? Key : never]: Specs[Key] extends ArgSpec
    ? ArgValue<Specs[Key]>
    : never;
} & {
  // The pipeline reads an optional member given as null as a missing one.
  -readonly [Key in keyof Specs as Specs[Key] extends { required: false } ? Key : never]?: Specs[Key] extends ArgSpec
    ? ArgValue<Specs[Key]> | null
    : never;
};

export type CommandArgs<Name extends CommandName> = ArgsOfSpecs<SpecOf<Name>['args']>;

export type CommandReply<Name extends CommandName> =
  SpecOf<Name> extends CommandSpec<infer _Args, infer Reply> ? Reply : unknown;

// A command whose arguments are all optional may be called without any.
type CommandFunction<Name extends CommandName> = (
  ...args: object extends CommandArgs<Name> ? [args?: CommandArgs<Name>] : [args: CommandArgs<Name>]
) => Promise<CommandReply<Name>>;

export type CommandFunctions = { readonly [Name in CommandName]: CommandFunction<Name> };

function commandFunction(name: string) {
  return (args?: Record<string, unknown>) => invoke(name, args ?? {});
}

// Built from the table so that no command is sent under a name it lacks.
export const commands = Object.fromEntries(
  Object.keys(commandTable).map((name) => [name, commandFunction(name)]),
) as unknown as CommandFunctions;
