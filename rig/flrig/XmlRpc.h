#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvex {

// A reply that is not a well-formed XML-RPC answer, or a call that cannot be written as one.
class XmlRpcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One XML-RPC value. flrig answers most reads with untyped values, which XML-RPC reads as strings
// ("14074000", "A", "USB"), and some with <i4>.
class XmlRpcValue {
public:
    using Array = std::vector<XmlRpcValue>;
    // A struct's members in their order: names[i] names values[i].
    struct Struct {
        std::vector<std::string> names;
        Array values;

        friend bool operator==(const Struct&, const Struct&) = default;
    };

    XmlRpcValue() = default;
    XmlRpcValue(std::string text) : value_(std::move(text)) {} // NOLINT: a text is a value
    XmlRpcValue(const char* text) : value_(std::string(text)) {}
    XmlRpcValue(std::int64_t number) : value_(number) {}
    XmlRpcValue(int number) : value_(std::int64_t{number}) {}
    XmlRpcValue(bool flag) : value_(flag) {}
    XmlRpcValue(double number) : value_(number) {}
    XmlRpcValue(Array array) : value_(std::move(array)) {}
    XmlRpcValue(Struct members) : value_(std::move(members)) {}

    const std::string* String() const { return std::get_if<std::string>(&value_); }
    const std::int64_t* Integer() const { return std::get_if<std::int64_t>(&value_); }
    const bool* Boolean() const { return std::get_if<bool>(&value_); }
    const double* Double() const { return std::get_if<double>(&value_); }
    const Array* ArrayValue() const { return std::get_if<Array>(&value_); }
    const Struct* StructValue() const { return std::get_if<Struct>(&value_); }
    // The member's value, or nullptr when this is no struct or has no such member.
    const XmlRpcValue* Find(std::string_view name) const;

    // What the value is, for messages: "the string \"B\"", "an int 5", "an array of 3", ...
    std::string Describe() const;

    friend bool operator==(const XmlRpcValue&, const XmlRpcValue&) = default;

private:
    std::variant<std::string, std::int64_t, bool, double, Array, Struct> value_;
};

// What a method call answered: a value, or a fault with its code and text.
struct XmlRpcResponse {
    bool fault = false;
    XmlRpcValue value; // the answer; for a fault, the fault struct
    std::int64_t faultCode = 0;
    std::string faultString{};
};

// The body of an HTTP POST calling `method`. Raises XmlRpcError for a text that XML cannot carry (control
// characters other than tab and line breaks, bytes that are not UTF-8).
std::string XmlRpcCall(std::string_view method, const XmlRpcValue::Array& params = {});

// Reads a methodResponse. Raises XmlRpcError, naming what is wrong, for anything else: text that is not
// XML, a document type declaration (entity tricks), another root, a value of an unknown type, a number
// out of range, nesting deeper than a reply of flrig's ever goes, more than one parameter.
XmlRpcResponse ParseXmlRpcResponse(std::string_view body);

// One entry of a system.multicall: {methodName, params}.
XmlRpcValue MulticallEntry(std::string_view method, const XmlRpcValue::Array& params = {});

// The answers of a system.multicall of `methods`, in order: flrig wraps the value of each call that
// succeeded in a one-element array, which is taken off, and answers a fault struct for each call that
// failed (a method its radio lacks), which is kept as it came (see MulticallFault). Raises XmlRpcError when
// the answer has another shape.
std::vector<XmlRpcValue> MulticallResults(const XmlRpcValue& answer, const std::vector<std::string>& methods);
// For a result of MulticallResults that is a call's fault: "rig.get_split failed: ...", naming `method`.
std::optional<std::string> MulticallFault(const std::string& method, const XmlRpcValue& result);

} // namespace tarvex
