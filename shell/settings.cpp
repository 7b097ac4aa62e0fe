// The option flags as the program uses them, made sound.
#include "shell/settings.h"

namespace {

ULONG as_boolean(ULONG value) { return value ? 1 : 0; }

}  // namespace

// Works in place, and a second call changes nothing, so loading and saving both use it.
void make_settings_sound(Settings& s) {
  s.ignore_leading = as_boolean(s.ignore_leading);
  s.ignore_trailing = as_boolean(s.ignore_trailing);
  s.ignore_blanklines = as_boolean(s.ignore_blanklines);
  s.asciishowalldata = as_boolean(s.asciishowalldata);
  s.hexshowalldata = as_boolean(s.hexshowalldata);
  // No lower test is needed: the count is unsigned and 0 is allowed. 11 becomes 0, the default,
  // not 10, the nearest limit.
  if (s.tab_cnt > kTabCntMax) s.tab_cnt = kTabCntDefault;
  if (s.hexdisp_cnt < kHexDispCntMin || s.hexdisp_cnt > kHexDispCntMax) s.hexdisp_cnt = kHexDispCntDefault;
  if (s.speed_ch != slow_speed_ch) s.speed_ch = regular_speed_ch;
  s.fewest_changes = as_boolean(s.fewest_changes);
  s.side_by_side = as_boolean(s.side_by_side);
  s.compare_at_start = as_boolean(s.compare_at_start);
  s.align_hex = as_boolean(s.align_hex);
}

