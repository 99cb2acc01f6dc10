#pragma once

#include "platform/data/Dataset.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace data {

// Links a control to a field of a dataset's current row. The control shows the field and
// follows the row; what the user changes is written into the field when the user leaves the
// control (not per keystroke), putting the dataset into edit state first; in an empty dataset
// that appends the row, so the first value typed creates it. Nothing is posted.
//
// A read-only link never writes what the user does (its control is made read-only);
// clearField() is for clear buttons and works on any link.
//
// Write errors go to setErrorHandler's handler, else data::reportUserError.
class FieldLink : public QObject
{
    Q_OBJECT
public:
    FieldLink(Dataset *dataset, const QString &fieldName, QWidget *control, bool readOnly = false);
    ~FieldLink() override;

    Dataset *dataset() const { return m_dataset; }
    QString fieldName() const { return m_fieldName; }
    QWidget *control() const { return m_control; }
    Field *field() const; // null when the dataset has no such field (e.g. not yet opened)

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // Display format for numbers and dates (see DisplayFormat.h).
    void setFormat(const QString &format);
    QString format() const { return m_format; }
    void setErrorHandler(std::function<void(const QString &)> handler) { m_errorHandler = std::move(handler); }
    // What messages call the control: the caption set here, else the text of the label that
    // is the control's buddy, else the field's display label.
    void setCaption(const QString &caption) { m_caption = caption; }
    QString caption() const;

    // Shows the field's current value again (drops an unwritten user change).
    void refresh();
    // Writes a pending user change into the field. False when refused: the error is reported
    // and the control keeps what was typed, still pending, for the user to correct; a move or
    // a navigator's post stops there until it is corrected or cancelled. A post from code
    // (aboutToPost) that meets a refused text reports it and shows the field's value again,
    // so that the box never shows what the row does not hold.
    bool commit();
    // Puts the dataset into edit state (no-op when editing; appends in an empty dataset).
    // False, with the error reported, when the dataset refuses.
    bool startEdit();
    // Clear button: edit state, then the field becomes null. False when refused.
    bool clearField();
    // The user changed the control and it is not written yet.
    bool modified() const { return m_modified; }

    // Writes the pending user changes of every link on dataset (before a post or a move made
    // without the focus leaving the control, e.g. by a navigator button). False when one failed.
    static bool commitPending(Dataset *dataset);
    // Drops the pending user changes of every link on dataset: their controls show the fields
    // again (a cancel).
    static void dropPending(Dataset *dataset);
    // The controls linked to dataset.
    static QList<QWidget *> controlsOf(const Dataset *dataset);
    // The caption of a control linked to a field of dataset (empty when none is).
    static QString captionFor(const Dataset *dataset, const QString &fieldName);

protected:
    virtual void showValue(const QVariant &value, const QString &text) = 0;
    virtual QVariant controlValue() const = 0;
    // The text the user typed, as a refusal quotes it (null: the control has none).
    virtual QString controlText() const { return {}; }
    virtual void applyReadOnly(bool readOnly) { (void)readOnly; }
    // Subclasses call these from the control's signals.
    void userChanged() { if (!m_showing) m_modified = true; }
    void userFinished() { commit(); }
    // Both at once: a change that is complete when made (a check box click, a list choice).
    void userChangedAndFinished()
    {
        userChanged();
        commit();
    }
    FieldType fieldType() const;
    // Call at the end of a subclass constructor.
    void init();

private:
    enum Refused { KeepRefused, DropRefused };
    bool write(Refused refused);
    void report(const QString &message) const;
    void onDatasetChanged();

    QPointer<Dataset> m_dataset;
    QString m_fieldName;
    QPointer<QWidget> m_control;
    bool m_readOnly;
    QString m_format;
    QString m_caption;
    bool m_modified = false;
    bool m_showing = false;
    bool m_writing = false;
    std::function<void(const QString &)> m_errorHandler;
};

class LineEditLink : public FieldLink
{
    Q_OBJECT
public:
    LineEditLink(QLineEdit *edit, Dataset *dataset, const QString &fieldName, bool readOnly = false);

protected:
    void showValue(const QVariant &value, const QString &text) override;
    QVariant controlValue() const override;
    QString controlText() const override;
    void applyReadOnly(bool readOnly) override;

private:
    QLineEdit *m_edit;
};

// Writes on click: a click is a complete edit.
class CheckBoxLink : public FieldLink
{
    Q_OBJECT
public:
    CheckBoxLink(QCheckBox *box, Dataset *dataset, const QString &fieldName, bool readOnly = false);

protected:
    void showValue(const QVariant &value, const QString &text) override;
    QVariant controlValue() const override;
    void applyReadOnly(bool readOnly) override;

private:
    QCheckBox *m_box;
};

// Shows only.
class LabelLink : public FieldLink
{
    Q_OBJECT
public:
    LabelLink(QLabel *label, Dataset *dataset, const QString &fieldName);

protected:
    void showValue(const QVariant &value, const QString &text) override;
    QVariant controlValue() const override;

private:
    QLabel *m_label;
};

// The combo's text: a choice from the list writes at once, typed text when the user leaves.
class ComboBoxLink : public FieldLink
{
    Q_OBJECT
public:
    ComboBoxLink(QComboBox *combo, Dataset *dataset, const QString &fieldName, bool readOnly = false);

protected:
    void showValue(const QVariant &value, const QString &text) override;
    QVariant controlValue() const override;
    QString controlText() const override;
    void applyReadOnly(bool readOnly) override;

private:
    QComboBox *m_combo;
};

// The links live as children of their controls.
LineEditLink *link(QLineEdit *edit, Dataset *dataset, const QString &fieldName, bool readOnly = false);
CheckBoxLink *link(QCheckBox *box, Dataset *dataset, const QString &fieldName, bool readOnly = false);
LabelLink *link(QLabel *label, Dataset *dataset, const QString &fieldName);
ComboBoxLink *link(QComboBox *combo, Dataset *dataset, const QString &fieldName, bool readOnly = false);

// Shows a widget while a Boolean field of the current row is true (hidden when false, null,
// or when there is no row).
class VisibilityLink : public QObject
{
    Q_OBJECT
public:
    VisibilityLink(QWidget *widget, Dataset *dataset, const QString &fieldName);
    void refresh();

private:
    QPointer<QWidget> m_widget;
    QPointer<Dataset> m_dataset;
    QString m_fieldName;
};

} // namespace data
