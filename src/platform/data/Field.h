#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace data {

class Dataset;

enum class FieldType { String, Integer, LargeInt, Float, Numeric, Boolean, Date, DateTime, Time, Bytes };

QString fieldTypeName(FieldType type);

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0;              // text length limit, 0 = unbounded
    bool required = false;     // a post without a value is refused
    bool readOnly = false;     // never changed through the dataset
    bool calculated = false;   // filled by the dataset's onCalcFields handler
    QString displayLabel;      // header text; the name when empty
    // The range of the server column the field is written to, as the server describes it (type
    // and type modifier): numeric(precision, scale) (precision 0: any), a smallint's bounds, and
    // size for text. Writes past it are refused only when serverColumn is set.
    int precision = 0;
    int scale = 0;
    bool smallInt = false;
    bool serverColumn = false;
};

// A column of a dataset, reading and writing the dataset's current row.
class Field
{
public:
    Field(Dataset *dataset, int index, FieldDef def) : m_dataset(dataset), m_index(index), m_def(std::move(def)) {}

    const QString &name() const { return m_def.name; }
    FieldType type() const { return m_def.type; }
    int size() const { return m_def.size; }
    int index() const { return m_index; }
    bool required() const { return m_def.required; }
    bool readOnly() const { return m_def.readOnly; }
    bool calculated() const { return m_def.calculated; }
    QString displayLabel() const { return m_def.displayLabel.isEmpty() ? m_def.name : m_def.displayLabel; }
    const FieldDef &def() const { return m_def; }
    FieldDef &def() { return m_def; }
    bool isText() const { return m_def.type == FieldType::String; }
    bool isDateLike() const { return m_def.type == FieldType::Date || m_def.type == FieldType::DateTime; }

    inline QVariant value() const; // defined with Dataset
    inline bool isNull() const; // defined with Dataset
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const;

    // Writing requires the dataset in edit or insert state.
    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }
    void setAsString(const QString &v) { setValue(v); }

    // Converts any value to this field's type (null stays null; empty text is null
    // for non-text fields).
    QVariant coerce(const QVariant &value) const;
    // What a write stores: coerce(), and an InvalidValueError (with the range as reason) for a
    // value past the range of the server column the field is written to.
    QVariant valueToWrite(const QVariant &value) const;
    // Why value (already coerced) does not fit the server column; empty when it fits.
    QString outOfRange(const QVariant &value) const;

private:
    Dataset *m_dataset;
    int m_index;
    FieldDef m_def;
};

// Text shown for a value: dates ISO, numbers in their shortest form.
QString variantToText(const QVariant &value);

} // namespace data
