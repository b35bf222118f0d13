// The answer of the kinds not built yet, and the reset wizard's, which already keeps polls
// quiet for its run.

#include <atomic>

#include "fido/messages.hpp"
#include "fido/request_handlers.hpp"

namespace qvd::fido {
namespace {

// Set for the reset wizard's whole run and cleared however the run ends, so that polls never
// stay quiet after it.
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

ServiceAnswer not_implemented() { return fail(std::string(kNotImplemented)); }

ServiceAnswer answer(const RequestContext& context, StartResetWizard&) {
  const ResetWizardRunning running(context.service.state());
  return not_implemented();
}

}  // namespace qvd::fido
