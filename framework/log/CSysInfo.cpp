#include "framework/log/CSysInfo.h"

void CSysInfo::Collect() {}
