// The WebAuthn playground's requests and results, as the back end reads and
// answers them. Byte strings are lower-case hexadecimal texts.

export type Requirement = 'discouraged' | 'preferred' | 'required';
export type AttestationChoice = 'none' | 'direct';
export type AlgorithmChoice = 'eddsa' | 'es256';

export interface PlaygroundFlags {
  userPresent: boolean;
  userVerified: boolean;
  attestedCredentialData: boolean;
  extensionData: boolean;
}

export interface PlaygroundRegisterRequest {
  userName: string;
  userVerification: string;
  residentKey: string;
  attestation: string;
  algorithms: string[];
  excludeCredentials: string[];
  pin?: string;
}

export interface PlaygroundRegisterResult {
  rpId: string;
  credentialId: string;
  userId: string;
  userName: string;
  residentKey: boolean;
  userVerification: string;
  residentKeyRequirement: string;
  attestation: string;
  userVerificationSatisfied: boolean;
  publicKeyAlg: number;
  publicKeyType: string;
  publicKey: string;
  publicKeyPem: string;
  aaguid: string;
  fmt: string;
  attestationType: 'none' | 'self' | 'basic';
  attestationAlg: number;
  attestationVerified: boolean | null;
  attestationSubject: string | null;
  attestationCertCount: number;
  flags: PlaygroundFlags;
  signCount: number;
  rpIdHash: string;
  authData: string;
  challenge: string;
  extensions: string[];
  elapsedMs: number;
}

export interface PlaygroundKnownCredential {
  credentialId: string;
  publicKeyAlg: number;
  publicKey: string;
}

export interface PlaygroundAuthenticateRequest {
  userVerification: string;
  allowCredentials: { credentialId: string }[];
  pin?: string;
}

export interface PlaygroundAssertion {
  credentialId: string;
  userId: string;
  userName: string;
  userDisplayName: string;
  userVerificationSatisfied: boolean;
  flags: PlaygroundFlags;
  signCount: number;
  signature: string;
  signatureVerified: boolean | null;
  rpIdHashMatches: boolean;
  authData: string;
  extensions: string[];
}

export interface PlaygroundAuthenticateResult {
  rpId: string;
  challenge: string;
  discoverable: boolean;
  userVerification: string;
  assertions: PlaygroundAssertion[];
  elapsedMs: number;
  // Only on a recorded result where the user chose one account of several.
  accountCount?: number;
}

export interface PlaygroundPinCheckRequest {
  operation: 'register' | 'authenticate';
  userVerification: string;
  residentKey?: string;
}
