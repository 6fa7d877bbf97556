#pragma once

// Layout of the generated contract tables (src/generated/). Type references
// are (namespace table, type index) pairs; namespace -1 marks a simple type.

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace vargo::wscontracts::data {

enum class SimpleType : int16_t { String, Int, Long, Double, Boolean, Decimal, DateTime, AnyType, Byte };

struct TypeRef {
    int8_t ns; // index into kNamespaces, or -1 for a simple type
    int16_t index; // type index within that namespace, or the SimpleType
};

enum class TypeKind : uint8_t { Class, Enumeration, Array };

// A property of a class: element flags as registered (optional 1, nillable 4)
// and, for array properties, the array item element name (or nullptr).
struct MemberDef {
    const char* name;
    TypeRef type;
    uint8_t flags;
    const char* itemName;
};

struct TypeDef {
    TypeKind kind;
    const char* xmlName;
    const char* className; // the library's class name
    const char* elementClassName; // classes: the global element's class
    uint16_t first; // classes: first MemberDef; enumerations: first member name
    uint16_t count;
    TypeRef itemType; // arrays
};

enum class NamespaceRole : uint8_t { DataContract, SerializationArrays, MessageStream };

struct NamespaceTable {
    NamespaceRole role;
    const char* path; // data contracts: the .NET namespace appended to the base
    const TypeDef* types;
    std::size_t typeCount;
    const MemberDef* members;
    const char* const* enumMembers;
};

// Parameters in call order; nillableValue marks value-type parameters that
// are registered nillable.
struct ParamDef {
    const char* name;
    TypeRef type;
    bool nillableValue;
};

struct OperationDef {
    const char* name;
    const ParamDef* params;
    uint8_t paramCount;
    TypeRef result;
};

// One contract set (one imported service description): its interface, the
// operations in declaration order and the types the set declares.
struct ContractSetTable {
    const char* interfaceName;
    const OperationDef* operations;
    std::size_t operationCount;
    const TypeRef* types;
    std::size_t typeCount;
};

extern const NamespaceTable kNamespaces[];
extern const std::size_t kNamespaceCount;
extern const ContractSetTable kContractSets[];
extern const std::size_t kContractSetCount;

} // namespace vargo::wscontracts::data
