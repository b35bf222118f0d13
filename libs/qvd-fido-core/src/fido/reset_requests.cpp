// The answers of the reset kinds: the plain reset of the one connected key and the wizard.

#include <atomic>

#include "fido/request_handlers.hpp"
#include "fido/reset_exchange.hpp"
#include "fido/reset_wizard.hpp"

namespace qvd::fido {
namespace {

// Set for the wizard's whole run and cleared however the run ends, so that polls never stay
// quiet after it.
class ResetWizardRunning {
 public:
  explicit ResetWizardRunning(CoreState& state) : active_(state.reset_wizard_active) { active_.store(true); }
  ~ResetWizardRunning() { active_.store(false); }
  ResetWizardRunning(const ResetWizardRunning&) = delete;
  ResetWizardRunning& operator=(const ResetWizardRunning&) = delete;

 private:
  std::atomic<bool>& active_;
};

}  // namespace

ServiceAnswer answer(const RequestContext& context, ResetDevice&) {
  return null_answer(reset_authenticator(context.service, context.cancel));
}

ServiceAnswer answer(const RequestContext& context, StartResetWizard&) {
  const ResetWizardRunning running(context.service.state());
  return null_answer(run_reset_wizard(context));
}

}  // namespace qvd::fido
