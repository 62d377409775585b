/*
 * Makes the fake tool exit with -1073741819, 0xC0000005 as signed 32 bits.
 */
#include "abnormal_end.h"

AbnormalEnd abnormal_end() {
  return {"status with the top bit set", "FAKE_VESK_SESSION_RESUME_EXIT", "-1073741819",
          "-1073741819", "\nexit status 0xC0000005: STATUS_ACCESS_VIOLATION (access violation)"};
}
