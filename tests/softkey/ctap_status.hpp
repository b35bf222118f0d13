#pragma once
// The CTAP2 command bytes and status codes a key sends, as the key side names them.

#include <cstdint>

namespace softkey {

// Commands.
inline constexpr std::uint8_t kCtapMakeCredential = 0x01;
inline constexpr std::uint8_t kCtapGetAssertion = 0x02;
inline constexpr std::uint8_t kCtapGetInfo = 0x04;
inline constexpr std::uint8_t kCtapClientPin = 0x06;
inline constexpr std::uint8_t kCtapReset = 0x07;
inline constexpr std::uint8_t kCtapGetNextAssertion = 0x08;
inline constexpr std::uint8_t kCtapCredentialManagement = 0x0A;
inline constexpr std::uint8_t kCtapAuthenticatorConfig = 0x0D;
inline constexpr std::uint8_t kCtapCredentialManagementPreview = 0x41;

// Statuses.
inline constexpr std::uint8_t kCtap2Ok = 0x00;
inline constexpr std::uint8_t kCtap1ErrInvalidCommand = 0x01;
inline constexpr std::uint8_t kCtap1ErrInvalidParameter = 0x02;
inline constexpr std::uint8_t kCtap1ErrInvalidLength = 0x03;
inline constexpr std::uint8_t kCtap2ErrCborUnexpectedType = 0x11;
inline constexpr std::uint8_t kCtap2ErrInvalidCbor = 0x12;
inline constexpr std::uint8_t kCtap2ErrMissingParameter = 0x14;
inline constexpr std::uint8_t kCtap2ErrLimitExceeded = 0x15;
inline constexpr std::uint8_t kCtap2ErrCredentialExcluded = 0x19;
inline constexpr std::uint8_t kCtap2ErrUnsupportedAlgorithm = 0x26;
inline constexpr std::uint8_t kCtap2ErrOperationDenied = 0x27;
inline constexpr std::uint8_t kCtap2ErrKeyStoreFull = 0x28;
inline constexpr std::uint8_t kCtap2ErrUnsupportedOption = 0x2B;
inline constexpr std::uint8_t kCtap2ErrInvalidOption = 0x2C;
inline constexpr std::uint8_t kCtap2ErrKeepaliveCancel = 0x2D;
inline constexpr std::uint8_t kCtap2ErrNoCredentials = 0x2E;
inline constexpr std::uint8_t kCtap2ErrUserActionTimeout = 0x2F;
inline constexpr std::uint8_t kCtap2ErrNotAllowed = 0x30;
inline constexpr std::uint8_t kCtap2ErrPinInvalid = 0x31;
inline constexpr std::uint8_t kCtap2ErrPinBlocked = 0x32;
inline constexpr std::uint8_t kCtap2ErrPinAuthInvalid = 0x33;
inline constexpr std::uint8_t kCtap2ErrPinAuthBlocked = 0x34;
inline constexpr std::uint8_t kCtap2ErrPinNotSet = 0x35;
inline constexpr std::uint8_t kCtap2ErrPuatRequired = 0x36;
inline constexpr std::uint8_t kCtap2ErrPinPolicyViolation = 0x37;
inline constexpr std::uint8_t kCtap2ErrRequestTooLarge = 0x39;
inline constexpr std::uint8_t kCtap2ErrActionTimeout = 0x3A;
inline constexpr std::uint8_t kCtap2ErrUvBlocked = 0x3C;
inline constexpr std::uint8_t kCtap2ErrInvalidSubcommand = 0x3E;
inline constexpr std::uint8_t kCtap2ErrUvInvalid = 0x3F;
inline constexpr std::uint8_t kCtap2ErrUnauthorizedPermission = 0x40;

// pinUvAuthToken permissions.
inline constexpr std::uint8_t kPermissionMakeCredential = 0x01;
inline constexpr std::uint8_t kPermissionGetAssertion = 0x02;
inline constexpr std::uint8_t kPermissionCredentialManagement = 0x04;
inline constexpr std::uint8_t kPermissionBioEnrollment = 0x08;
inline constexpr std::uint8_t kPermissionLargeBlobWrite = 0x10;
inline constexpr std::uint8_t kPermissionAuthenticatorConfig = 0x20;

}  // namespace softkey
