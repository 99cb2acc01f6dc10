#pragma once

#include "platform/data/Field.h"

#include <QString>

#include <functional>
#include <memory>

namespace data {

// A dataset filter as the screens write it, evaluated on the client:
//   col like 'text%'      col = 'text*' (prefix)     col = 'text'
//   col = True / False     col = Null / not col = Null
//   col = 'yyyy-mm-dd'     (on a date-time column only midnight matches)
//   comparisons < <= > >= <>, and / or / not, parentheses; '' doubles a quote.
class FilterExpression
{
public:
    // Throws DataError naming the expression when it cannot be parsed.
    explicit FilterExpression(const QString &text);
    ~FilterExpression();

    QString text() const { return m_text; }

    // Resolves column names (case-insensitive) to fields; throws DataError for an
    // unknown column.
    void bind(const std::function<const Field *(const QString &name)> &lookup);

    // valueOf(column index) gives the row's value of a bound field.
    bool evaluate(const std::function<QVariant(int column)> &valueOf, bool caseInsensitive) const;

    struct Node;

private:
    QString m_text;
    std::unique_ptr<Node> m_root;
};

} // namespace data
