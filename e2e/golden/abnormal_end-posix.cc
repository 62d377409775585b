/*
 * Makes the fake tool raise SIGTERM, reported as exit code -1.
 */
#include "abnormal_end.h"

AbnormalEnd abnormal_end() {
  return {"death by a signal", "FAKE_VESK_SESSION_RESUME_ACTION", "signal", "-1", ""};
}
