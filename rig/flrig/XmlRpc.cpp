#include "rig/flrig/XmlRpc.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace tarvex {

namespace {

// flrig's deepest answer is a multicall's array of arrays; a struct inside gives four levels.
constexpr int MaxValueDepth = 8;

bool IsXmlCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

QString XmlText(const std::string& text) {
    const QString converted = QString::fromStdString(text);
    if (converted.toStdString() != text)
        throw XmlRpcError("the text \"" + text + "\" is not UTF-8");
    for (const char32_t c : converted.toStdU32String())
        if (!IsXmlCharacter(c))
            throw XmlRpcError("the text holds a character that XML cannot carry");
    return converted;
}

// Starts an element that is never written as <name/>: flrig's XML-RPC reader looks for "<data>" and the
// like as they stand.
void Open(QXmlStreamWriter& xml, const QString& name) {
    xml.writeStartElement(name);
    xml.writeCharacters(QString());
}

void WriteValue(QXmlStreamWriter& xml, const XmlRpcValue& value) {
    Open(xml, QStringLiteral("value"));
    if (const std::string* text = value.String()) {
        xml.writeTextElement(QStringLiteral("string"), XmlText(*text));
    } else if (const std::int64_t* number = value.Integer()) {
        const bool small = *number >= std::numeric_limits<std::int32_t>::min() &&
                           *number <= std::numeric_limits<std::int32_t>::max();
        xml.writeTextElement(small ? QStringLiteral("i4") : QStringLiteral("i8"), QString::number(*number));
    } else if (const bool* flag = value.Boolean()) {
        xml.writeTextElement(QStringLiteral("boolean"), *flag ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (const double* real = value.Double()) {
        if (!std::isfinite(*real))
            throw XmlRpcError("XML-RPC has no infinite or undefined numbers");
        // XML-RPC's double has no exponent; whole numbers (frequencies in Hz) go without decimals.
        xml.writeTextElement(QStringLiteral("double"),
                             QString::number(*real, 'f', *real == std::floor(*real) ? 0 : 6));
    } else if (const XmlRpcValue::Array* array = value.ArrayValue()) {
        Open(xml, QStringLiteral("array"));
        Open(xml, QStringLiteral("data"));
        for (const XmlRpcValue& element : *array)
            WriteValue(xml, element);
        xml.writeEndElement();
        xml.writeEndElement();
    } else if (const XmlRpcValue::Struct* members = value.StructValue()) {
        Open(xml, QStringLiteral("struct"));
        for (std::size_t i = 0; i < members->names.size(); ++i) {
            Open(xml, QStringLiteral("member"));
            xml.writeTextElement(QStringLiteral("name"), XmlText(members->names[i]));
            WriteValue(xml, members->values[i]);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

template <typename Number> std::optional<Number> ParseNumber(const QString& text) {
    const std::string digits = text.trimmed().toStdString();
    Number number{};
    const char* begin = digits.data();
    const char* end = digits.data() + digits.size();
    // XML-RPC allows a leading plus sign, which from_chars does not.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (begin == end || error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

// Reads one methodResponse with QXmlStreamReader, element by element.
class ResponseReader {
public:
    explicit ResponseReader(std::string_view body)
        : xml_(QByteArray(body.data(), static_cast<qsizetype>(body.size()))) {}

    XmlRpcResponse Read() {
        XmlRpcResponse response;
        ExpectStart("methodResponse");
        if (NextElement() != QXmlStreamReader::StartElement)
            Fail("an empty methodResponse");
        if (xml_.name() == QLatin1String("params")) {
            ExpectStart("param");
            ExpectStart("value");
            response.value = Value();
            ExpectEnd(); // param: a second one is refused here
            ExpectEnd(); // params
        } else if (xml_.name() == QLatin1String("fault")) {
            ExpectStart("value");
            response.fault = true;
            response.value = Value();
            const XmlRpcValue* code = response.value.Find("faultCode");
            const XmlRpcValue* text = response.value.Find("faultString");
            if (!code || !code->Integer() || !text || !text->String())
                Fail("a fault without faultCode and faultString");
            response.faultCode = *code->Integer();
            response.faultString = *text->String();
            ExpectEnd(); // fault
        } else {
            Fail("<" + xml_.name().toString() + "> in the methodResponse");
        }
        ExpectEnd(); // methodResponse
        while (!xml_.atEnd()) {
            if (NextToken() != QXmlStreamReader::EndDocument)
                Fail("more after the methodResponse");
        }
        return response;
    }

private:
    [[noreturn]] void Fail(const QString& what) const {
        throw XmlRpcError("malformed XML-RPC answer: " + what.toStdString());
    }

    // The next token that matters: comments, processing instructions and the XML declaration are passed.
    QXmlStreamReader::TokenType NextToken() {
        for (;;) {
            switch (xml_.readNext()) {
            case QXmlStreamReader::StartDocument:
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            case QXmlStreamReader::DTD:
                Fail(QStringLiteral("a document type declaration"));
            case QXmlStreamReader::EntityReference:
                Fail(QStringLiteral("an undeclared entity"));
            case QXmlStreamReader::Invalid:
                Fail(xml_.errorString());
            default:
                return xml_.tokenType();
            }
        }
    }

    // The next start or end element; text between elements may only be blank.
    QXmlStreamReader::TokenType NextElement() {
        for (;;) {
            const QXmlStreamReader::TokenType token = NextToken();
            if (token == QXmlStreamReader::Characters && xml_.isWhitespace())
                continue;
            if (token == QXmlStreamReader::Characters)
                Fail("text \"" + xml_.text().left(40).toString() + "\" between elements");
            if (token == QXmlStreamReader::EndDocument)
                Fail(QStringLiteral("the answer ends early"));
            return token;
        }
    }

    void ExpectStart(const char* name) {
        if (NextElement() != QXmlStreamReader::StartElement || xml_.name() != QLatin1String(name))
            Fail(QStringLiteral("<%1> expected").arg(QLatin1String(name)));
    }

    void ExpectEnd() {
        if (NextElement() != QXmlStreamReader::EndElement)
            Fail("<" + xml_.name().toString() + "> where an element should end");
    }

    // The text of the element just started; it may hold no elements.
    QString Text() {
        QString text;
        for (;;) {
            const QXmlStreamReader::TokenType token = NextToken();
            if (token == QXmlStreamReader::Characters)
                text += xml_.text();
            else if (token == QXmlStreamReader::EndElement)
                return text;
            else
                Fail(QStringLiteral("an element inside a text"));
        }
    }

    // The value whose <value> was just read, up to and including </value>.
    XmlRpcValue Value() {
        if (++depth_ > MaxValueDepth)
            Fail(QStringLiteral("values nested too deep"));
        QString text;
        std::optional<XmlRpcValue> typed;
        for (;;) {
            const QXmlStreamReader::TokenType token = NextToken();
            if (token == QXmlStreamReader::Characters) {
                text += xml_.text();
            } else if (token == QXmlStreamReader::StartElement && !typed) {
                typed = Typed(xml_.name().toString());
            } else if (token == QXmlStreamReader::EndElement) {
                break;
            } else {
                Fail(QStringLiteral("a value holding more than one element"));
            }
        }
        --depth_;
        if (!typed)
            return text.toStdString(); // an untyped value is a string
        if (!text.trimmed().isEmpty())
            Fail(QStringLiteral("a value holding both text and an element"));
        return *typed;
    }

    XmlRpcValue Typed(const QString& type) {
        if (type == QLatin1String("string"))
            return Text().toStdString();
        if (type == QLatin1String("i4") || type == QLatin1String("int")) {
            const QString text = Text();
            if (const auto number = ParseNumber<std::int32_t>(text))
                return std::int64_t{*number};
            Fail("<" + type + ">" + text.left(40) + " is not a 32-bit integer");
        }
        if (type == QLatin1String("i8")) {
            const QString text = Text();
            if (const auto number = ParseNumber<std::int64_t>(text))
                return *number;
            Fail("<i8>" + text.left(40) + " is not a 64-bit integer");
        }
        if (type == QLatin1String("boolean")) {
            const QString text = Text().trimmed();
            if (text == QLatin1String("0") || text == QLatin1String("1"))
                return text == QLatin1String("1");
            Fail("<boolean>" + text.left(40) + " is neither 0 nor 1");
        }
        if (type == QLatin1String("double")) {
            const QString text = Text();
            if (const auto number = ParseNumber<double>(text); number && std::isfinite(*number))
                return *number;
            Fail("<double>" + text.left(40) + " is not a number");
        }
        if (type == QLatin1String("array"))
            return ArrayBody();
        if (type == QLatin1String("struct"))
            return StructBody();
        Fail("a value of type <" + type + ">");
    }

    XmlRpcValue ArrayBody() {
        ExpectStart("data");
        XmlRpcValue::Array elements;
        while (NextElement() == QXmlStreamReader::StartElement) {
            if (xml_.name() != QLatin1String("value"))
                Fail("<" + xml_.name().toString() + "> in an array");
            elements.push_back(Value());
        }
        ExpectEnd(); // array
        return elements;
    }

    XmlRpcValue StructBody() {
        XmlRpcValue::Struct members;
        while (NextElement() == QXmlStreamReader::StartElement) {
            if (xml_.name() != QLatin1String("member"))
                Fail("<" + xml_.name().toString() + "> in a struct");
            ExpectStart("name");
            std::string name = Text().toStdString();
            ExpectStart("value");
            members.names.push_back(std::move(name));
            members.values.push_back(Value());
            ExpectEnd(); // member
        }
        return members;
    }

    QXmlStreamReader xml_;
    int depth_ = 0;
};

} // namespace

const XmlRpcValue* XmlRpcValue::Find(std::string_view name) const {
    if (const Struct* members = StructValue())
        for (std::size_t i = 0; i < members->names.size(); ++i)
            if (members->names[i] == name)
                return &members->values[i];
    return nullptr;
}

std::string XmlRpcValue::Describe() const {
    if (const std::string* text = String())
        return "the string \"" + (text->size() > 40 ? text->substr(0, 40) + "..." : *text) + "\"";
    if (const std::int64_t* number = Integer())
        return "the integer " + std::to_string(*number);
    if (const bool* flag = Boolean())
        return *flag ? "the boolean true" : "the boolean false";
    if (const double* real = Double())
        return "the double " + QString::number(*real).toStdString();
    if (const Array* array = ArrayValue())
        return "an array of " + std::to_string(array->size());
    return "a struct of " + std::to_string(StructValue()->names.size());
}

std::string XmlRpcCall(std::string_view method, const XmlRpcValue::Array& params) {
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    Open(xml, QStringLiteral("methodCall"));
    xml.writeTextElement(QStringLiteral("methodName"), XmlText(std::string(method)));
    Open(xml, QStringLiteral("params"));
    for (const XmlRpcValue& param : params) {
        Open(xml, QStringLiteral("param"));
        WriteValue(xml, param);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return body.toStdString();
}

XmlRpcResponse ParseXmlRpcResponse(std::string_view body) {
    return ResponseReader(body).Read();
}

XmlRpcValue MulticallEntry(std::string_view method, const XmlRpcValue::Array& params) {
    return XmlRpcValue::Struct{{"methodName", "params"}, {std::string(method), params}};
}

std::vector<XmlRpcValue> MulticallResults(const XmlRpcValue& answer,
                                          const std::vector<std::string>& methods) {
    const XmlRpcValue::Array* results = answer.ArrayValue();
    if (!results || results->size() != methods.size())
        throw XmlRpcError("system.multicall of " + std::to_string(methods.size()) + " calls answered " +
                          answer.Describe());
    std::vector<XmlRpcValue> values;
    for (std::size_t i = 0; i < methods.size(); ++i) {
        const XmlRpcValue& result = (*results)[i];
        if (const XmlRpcValue::Array* wrapped = result.ArrayValue(); wrapped && wrapped->size() == 1)
            values.push_back(wrapped->front());
        else if (MulticallFault(methods[i], result))
            values.push_back(result);
        else
            throw XmlRpcError(methods[i] + " in system.multicall answered " + result.Describe());
    }
    return values;
}

std::optional<std::string> MulticallFault(const std::string& method, const XmlRpcValue& result) {
    const XmlRpcValue* text = result.Find("faultString");
    if (!text || !text->String())
        return std::nullopt;
    return method + " failed: " + *text->String();
}

} // namespace tarvex
