#pragma once
// The JSON of the defaults files: a compact writer with exactly the escapes
// the files use, and a reader on top of a standard parser that keeps the first
// occurrence of a repeated member name and the digits of numbers as written.
#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace ff::json {

// Escapes quotation mark, backslash and slash with a backslash, and backspace,
// tab, line feed, form feed and carriage return as \b \t \n \f \r; any other
// control character as \u00XX. Nothing else.
QString Escape(const QString& s);

// Builds one compact object; members appear in the order they are added.
class ObjectWriter {
public:
    ObjectWriter& add(const char* key, const QString& value);
    ObjectWriter& add(const char* key, const ObjectWriter& nested);
    QString text() const { return m_text + QLatin1Char('}'); }

private:
    void key(const char* key);
    QString m_text = QStringLiteral("{");
};

struct Value {
    enum Kind { Null, Bool, Number, String, Object, Array };
    Kind kind = Null;
    std::string text; // the string, the number's digits, "true"/"false"
    struct Member;
    std::vector<Member> members;
    std::vector<Value> items;

    // The first member of that exact name, or null.
    const Value* member(const char* name) const;
    // The value read as text: strings as they are, numbers as their digits,
    // other values as their compact JSON.
    QString asText() const;
};

struct Value::Member {
    std::string name;
    Value value;
};

// Parses UTF-8 JSON text; nothing for invalid JSON or nesting deeper than
// kMaxDepth.
inline constexpr int kMaxDepth = 32;
std::optional<Value> Parse(const QByteArray& utf8);

} // namespace ff::json
