#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPair>

class QCheckBox;
class QLabel;
class QPushButton;

// What the two dispatch checklists (delivery note, invoice) share: the document and partner
// header, OK/Cancel, the layout of box rows with their notes, and the modal showing.
class CrosspointChecklist : public QDialog
{
    Q_OBJECT
public:
    QDate paramDataDoc;
    QString paramTipDoc, paramNrDoc, paramPartener, paramPartenerPL;

    QLabel *LabelTitlu, *LabelDataDocTipDocNrDoc, *LabelPartener, *LabelPartenerPL;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

    // Shows it modally (labels filled from the params); returns the modal result.
    int ShowModal();
    void FormShow();

protected:
    CrosspointChecklist(const QString &objectName, QWidget *parent);
    QCheckBox *newCheckBox(const char *name, const QString &text);
    QLabel *newNote(const char *name);
    // Creates OK/Cancel after the boxes (keeping the tab order) and lays everything out:
    // one row per box, its note (if any) beside it.
    void layOut(const QList<QPair<QCheckBox *, QLabel *>> &rows);
};
