#pragma once

#include <string>
#include <vector>

namespace vargo::dbserver::detail {

struct TableName {
    std::string schema, name;
};
// The shared tables of the schema, in creation order (session tables and
// DUAL left out).
std::vector<TableName> dataTables();

} // namespace vargo::dbserver::detail
