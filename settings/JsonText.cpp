/*
 * Writes flat JSON objects as text and reads JSON into a small Value tree. ObjectWriter appends
 * escaped keys and string values, nesting other writers as objects. Parse feeds the nlohmann SAX
 * parser into Builder, which keeps scalars as their source text. asText gives a loader that text,
 * or compact JSON for containers, so callers only ever compare strings.
 */
#include "settings/JsonText.h"

#include <nlohmann/json.hpp>

namespace ff::json {

QString Escape(const QString& s)
{
    QString out;
    out.reserve(s.size() + 8);
    for (QChar c : s) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        // The slash is escaped too, which JSON permits, so "a/b" is written as "a\/b".
        case '/': out += QLatin1String("\\/"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default:
            // Any other control character is not allowed raw in a JSON string.
            if (c.unicode() < 0x20)
                out += QLatin1String("\\u00") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

void ObjectWriter::key(const char* key)
{
    // A comma is added before the key whenever the text already holds more than one character.
    if (m_text.size() > 1)
        m_text += QLatin1Char(',');
    m_text += QLatin1Char('"') + Escape(QString::fromUtf8(key)) + QLatin1String("\":");
}

ObjectWriter& ObjectWriter::add(const char* k, const QString& value)
{
    key(k);
    m_text += QLatin1Char('"') + Escape(value) + QLatin1Char('"');
    return *this;
}

ObjectWriter& ObjectWriter::add(const char* k, const ObjectWriter& nested)
{
    key(k);
    m_text += nested.text();
    return *this;
}

const Value* Value::member(const char* name) const
{
    if (kind != Object)
        return nullptr;
    // The search is linear and returns the first match, so a repeated name always yields its first
    // value.
    for (const Member& m : members)
        if (m.name == name)
            return &m.value;
    return nullptr;
}

namespace {
QString quoted(const std::string& s) { return QLatin1Char('"') + Escape(QString::fromStdString(s)) + QLatin1Char('"'); }

QString compact(const Value& v)
{
    switch (v.kind) {
    case Value::Null: return QStringLiteral("null");
    case Value::Bool:
    // Booleans and numbers are stored as text already, so they are emitted as they were read.
    case Value::Number: return QString::fromStdString(v.text);
    case Value::String: return quoted(v.text);
    case Value::Object: {
        QString out = QStringLiteral("{");
        for (const Value::Member& m : v.members)
            out += (out.size() > 1 ? QStringLiteral(",") : QString()) + quoted(m.name) + QLatin1Char(':') + compact(m.value);
        return out + QLatin1Char('}');
    }
    case Value::Array: {
        QString out = QStringLiteral("[");
        for (const auto& m : v.items)
            out += (out.size() > 1 ? QStringLiteral(",") : QString()) + compact(m);
        return out + QLatin1Char(']');
    }
    }
    return {};
}

// Builds the value tree from the parser's events. A repeated member name is
// stored again but never found, since lookups take the first occurrence.
class Builder : public nlohmann::json_sax<nlohmann::json> {
public:
    Value root;

    bool null() override { return put(Value{}) != nullptr; }
    bool boolean(bool b) override { return put(scalar(Value::Bool, b ? "true" : "false")) != nullptr; }
    bool number_integer(number_integer_t n) override { return put(scalar(Value::Number, std::to_string(n))) != nullptr; }
    bool number_unsigned(number_unsigned_t n) override { return put(scalar(Value::Number, std::to_string(n))) != nullptr; }
    // A float keeps its source spelling rather than a reformatted double, so "1.50" stays "1.50".
    bool number_float(number_float_t, const string_t& s) override { return put(scalar(Value::Number, s)) != nullptr; }
    bool string(string_t& s) override { return put(scalar(Value::String, s)) != nullptr; }
    // Binary values cannot come from JSON text; rejecting them fails the parse.
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(Value::Object); }
    bool start_array(std::size_t) override { return open(Value::Array); }
    bool key(string_t& k) override
    {
        m_key = k;
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    static Value scalar(Value::Kind kind, std::string text)
    {
        Value v;
        v.kind = kind;
        v.text = std::move(text);
        return v;
    }
    // Pointers on the stack stay valid because only the innermost open container grows; a parent
    // gets no new member until its child is closed and popped.
    Value* put(Value v)
    {
        if (m_stack.empty()) {
            root = std::move(v);
            return &root;
        }
        Value& parent = *m_stack.back();
        if (parent.kind == Value::Object) {
            parent.members.push_back(Value::Member{std::move(m_key), std::move(v)});
            return &parent.members.back().value;
        }
        parent.items.push_back(std::move(v));
        return &parent.items.back();
    }
    bool open(Value::Kind kind)
    {
        // Nesting beyond kMaxDepth containers fails the whole parse, which keeps the depth of the
        // tree bounded.
        if (m_stack.size() >= size_t(kMaxDepth))
            return false;
        Value v;
        v.kind = kind;
        m_stack.push_back(put(std::move(v)));
        return true;
    }
    bool close()
    {
        m_stack.pop_back();
        return true;
    }

    std::vector<Value*> m_stack;
    std::string m_key;
};
} // namespace

QString Value::asText() const
{
    if (kind == String || kind == Number || kind == Bool)
        return QString::fromStdString(text);
    // Null, objects and arrays give their compact JSON text, so a null member reads as "null".
    return compact(*this);
}

std::optional<Value> Parse(const QByteArray& utf8)
{
    Builder b;
    const char* begin = utf8.constData();
    // sax_parse fails both on malformed input and when a handler returns false, as it does for
    // binary values or excess depth.
    const bool ok = nlohmann::json::sax_parse(begin, begin + utf8.size(), &b);
    if (!ok)
        return std::nullopt;
    return std::move(b.root);
}

} // namespace ff::json
