#pragma once
// The handler set: one `answer` per request kind. The dispatch calls the overload of the kind
// the request holds and has no default, so a kind added to ServiceRequest that is neither
// answered here nor on the not-built list stops the build (see AnswersEvery).

#include <concepts>
#include <variant>

#include "fido/request_context.hpp"
#include "qvd/requests.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

template <class Kind, class... Listed>
concept OneOf = (std::same_as<Kind, Listed> || ...);

// Built (request_handlers.cpp).
ServiceAnswer answer(const RequestContext& context, GetDeviceStatus& request);
ServiceAnswer answer(const RequestContext& context, PollDeviceStatus& request);
ServiceAnswer answer(const RequestContext& context, SelectDevice& request);
ServiceAnswer answer(const RequestContext& context, RegisterKeyAnchor& request);
ServiceAnswer answer(const RequestContext& context, RegisterKeyAnchorU2f& request);
ServiceAnswer answer(const RequestContext& context, IdentifyKey& request);
ServiceAnswer answer(const RequestContext& context, IdentifyKeyU2f& request);
ServiceAnswer answer(const RequestContext& context, IdentifyKeyU2fSilent& request);
ServiceAnswer answer(const RequestContext& context, DeriveHmacSecretForBackup& request);
ServiceAnswer answer(const RequestContext& context, RecoverHmacSecretForRestore& request);
ServiceAnswer answer(const RequestContext& context, GetDeviceInfo& request);
ServiceAnswer answer(const RequestContext& context, ProbeIsU2fOnly& request);
ServiceAnswer answer(const RequestContext& context, SetPin& request);
ServiceAnswer answer(const RequestContext& context, ChangePin& request);
ServiceAnswer answer(const RequestContext& context, GetPinRetries& request);
ServiceAnswer answer(const RequestContext& context, SetMinPinLength& request);
ServiceAnswer answer(const RequestContext& context, ForceChangePin& request);
ServiceAnswer answer(const RequestContext& context, ToggleAlwaysUv& request);
ServiceAnswer answer(const RequestContext& context, GetPasskeyMetadata& request);
ServiceAnswer answer(const RequestContext& context, ListPasskeys& request);
ServiceAnswer answer(const RequestContext& context, DeletePasskey& request);
ServiceAnswer answer(const RequestContext& context, GetBioSensorInfo& request);
ServiceAnswer answer(const RequestContext& context, ListFingerprints& request);
ServiceAnswer answer(const RequestContext& context, SetFingerprintName& request);
ServiceAnswer answer(const RequestContext& context, RemoveFingerprint& request);
ServiceAnswer answer(const RequestContext& context, StartBioEnroll& request);
ServiceAnswer answer(const RequestContext& context, CancelBioEnroll& request);
ServiceAnswer answer(const RequestContext& context, CancelReset& request);

// Built (reset_requests.cpp).
ServiceAnswer answer(const RequestContext& context, ResetDevice& request);
ServiceAnswer answer(const RequestContext& context, StartResetWizard& request);

// Built (console_requests.cpp).
ServiceAnswer answer(const RequestContext& context, ExecuteCtapCommand& request);

// Built (playground_requests.cpp).
ServiceAnswer answer(const RequestContext& context, PlaygroundRegister& request);
ServiceAnswer answer(const RequestContext& context, PlaygroundAuthenticate& request);
ServiceAnswer answer(const RequestContext& context, PlaygroundPinRequirement& request);

// JSON null for a body's success, its failure as it stands.
ServiceAnswer null_answer(Result<void> outcome);

// Not built yet: each answers kNotImplemented without touching a key. The issue that
// builds a kind takes it off this list and gives it its own answer above.
template <class Kind>
concept NotBuiltYet =
    OneOf<Kind, RunHealthCheck>;

ServiceAnswer not_implemented();

template <NotBuiltYet Kind>
ServiceAnswer answer(const RequestContext&, Kind&) {
  return not_implemented();
}

template <class Kind>
concept Answered = requires(const RequestContext& context, Kind& request) {
  { answer(context, request) } -> std::same_as<ServiceAnswer>;
};

// Whether every alternative of a request variant has its own answer above.
template <class Request>
inline constexpr bool AnswersEvery = false;
template <class... Kinds>
inline constexpr bool AnswersEvery<std::variant<Kinds...>> = (Answered<Kinds> && ...);

}  // namespace qvd::fido
