#include <QString>
#include <platform/foundation/Files.h>
#include "components/http/HttpClient.h"
