#include "db_test_util.h"
#include "vargo/dbserver/dbserver.h"
