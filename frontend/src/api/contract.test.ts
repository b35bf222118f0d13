// The page and the back end agree on every command, argument and event: the
// back end's declarations are exported to contract.json, and each side must
// name exactly what the other does.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import contractText from './contract.json?raw';
import { installFakeBackEnd, restoreWebViewTransport, type FakeBackEnd } from '../bridge.fake';
import { commandTable, type ArgSpecs } from './command-table';
import { commands } from './commands';
import { events } from './events';

interface ContractArg {
  name: string;
  type: string;
  required: boolean;
}

interface Contract {
  commands: { name: string; args: ContractArg[] }[];
  events: { name: string }[];
}

const contract = JSON.parse(contractText) as Contract;

type ArgShapes = Record<string, { type: string; required: boolean }>;

function backEndArgs(args: ContractArg[]): ArgShapes {
  return Object.fromEntries(args.map(({ name, type, required }) => [name, { type, required }]));
}

function frontEndArgs(args: ArgSpecs): ArgShapes {
  return Object.fromEntries(Object.entries(args).map(([name, { type, required }]) => [name, { type, required }]));
}

const frontEndCommands = Object.entries(commandTable);

describe('the command contract', () => {
  it('names the same commands on both sides', () => {
    const backEnd = contract.commands.map(({ name }) => name).sort();
    expect(Object.keys(commandTable).sort()).toEqual(backEnd);
  });

  it.each(contract.commands.map(({ name, args }) => [name, args] as const))(
    '%s takes the same arguments on both sides',
    (name, args) => {
      const entry = commandTable[name as keyof typeof commandTable];
      expect(entry, `no front-end entry for ${name}`).toBeDefined();
      expect(frontEndArgs(entry.args)).toEqual(backEndArgs(args));
    },
  );

  it('names the same events on both sides', () => {
    const backEnd = contract.events.map(({ name }) => name).sort();
    expect(Object.values(events).sort()).toEqual(backEnd);
  });
});

describe('the command functions', () => {
  let backEnd: FakeBackEnd;
  beforeEach(() => {
    backEnd = installFakeBackEnd();
  });
  afterEach(restoreWebViewTransport);

  it.each(frontEndCommands.map(([name]) => name))('%s sends its own name', async (name) => {
    backEnd.handle(name, () => null);
    const send = commands[name as keyof typeof commands] as (args?: Record<string, unknown>) => Promise<unknown>;
    await send({});
    expect(backEnd.calls).toEqual([{ cmd: name, args: {} }]);
  });
});
