// The advanced settings of the playground's form and their starting values.
import type { AlgorithmChoice, AttestationChoice, Requirement } from '../../api/playground-types';

export interface PlaygroundSettings {
  registerUserVerification: Requirement;
  residentKey: Requirement;
  attestation: AttestationChoice;
  algorithms: AlgorithmChoice[];
  authenticateUserVerification: Requirement;
}

export const requirements: readonly Requirement[] = ['discouraged', 'preferred', 'required'];
export const attestationChoices: readonly AttestationChoice[] = ['none', 'direct'];
// Always listed, and sent, in this order.
export const algorithmChoices: readonly { value: AlgorithmChoice; label: string }[] = [
  { value: 'eddsa', label: 'EdDSA (Ed25519)' },
  { value: 'es256', label: 'ES256 (ECDSA P-256)' },
];

export function initialSettings(): PlaygroundSettings {
  return {
    registerUserVerification: 'preferred',
    residentKey: 'discouraged',
    attestation: 'none',
    algorithms: ['eddsa', 'es256'],
    authenticateUserVerification: 'preferred',
  };
}

export function toggledAlgorithms(chosen: readonly AlgorithmChoice[], value: AlgorithmChoice): AlgorithmChoice[] {
  const next = chosen.includes(value) ? chosen.filter((choice) => choice !== value) : [...chosen, value];
  return algorithmChoices.map((choice) => choice.value).filter((choice) => next.includes(choice));
}
