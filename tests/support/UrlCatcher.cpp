#include "tests/support/UrlCatcher.h"
