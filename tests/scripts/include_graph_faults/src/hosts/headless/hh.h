#pragma once
// The headless host, which the history replays on.
