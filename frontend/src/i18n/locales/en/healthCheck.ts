// The key health check.
export default {
  cardTitle: 'Key Health Check',
  cardDesc:
    'Checks the PIN, fingerprints, remaining passkey storage and whether the key actually works, and rates each as OK, Caution or Action needed.',
  cardButton: 'Run check',
  cardU2fUnsupported: 'The health check is not available for U2F (CTAP1)-only keys.',
};
