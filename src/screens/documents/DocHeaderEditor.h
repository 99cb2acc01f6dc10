#pragma once

#include "forms/DocEditorBase.h"

// The three header editors: the controls and lookups they all have.
class DocHeaderEditor : public DocEditorForm
{
    Q_OBJECT
public:
    DocHeaderEditor(const char *objectName, const QString &caption, data::Dataset *dataset, QWidget *parent = nullptr);

    QLineEdit *EditDataDoc, *EditNrDoc, *EditPartener, *EditPlPartener, *EditMagazie, *EditObs, *EditMoneda,
        *EditCurs, *EditComisionar;
    // "Adresa de livrare"
    QLineEdit *EditJudet, *EditCodIsoJudet, *EditCodIsoTara, *EditLocalitate, *EditAdrLivrare, *EditCodPostal,
        *EditPersoanaContact, *EditTelefonPersoanaContact;
    // transport
    QLineEdit *EditTransportator, *EditModLivrMarfa;

    // ellipsis buttons and their handlers
    QAction *EllipsesEditButtonPartener, *EllipsesEditButtonMagazie, *EllipsesEditButtonJudet,
        *EllipsesEditButtonLocalitate, *EllipsesEditButtonComisionar, *EllipsesEditButtonMoneda,
        *EllipsesEditButtonTransportator, *EllipsesEditButtonModLivrMarfa;
    void EllipsesEditButtonPartenerClick();
    void EllipsesEditButtonMagazieClick();
    void EllipsesEditButtonJudetClick();
    void EllipsesEditButtonLocalitateClick();
    void EllipsesEditButtonComisionarClick();
    void EllipsesEditButtonMonedaClick();
    void EllipsesEditButtonTransportatorClick();
    void EllipsesEditButtonModLivrMarfaClick();

    // clear buttons and their handlers
    QAction *ClearEditButtonMagazie, *ClearEditButtonPlPartener, *ClearEditButtonComisionar,
        *ClearEditButtonTransportator, *ClearEditButtonModLivrMarfa;
    void ClearEditButtonMagazieClick();
    void ClearEditButtonPlPartenerClick();
    void ClearEditButtonComisionarClick();
    void ClearEditButtonTransportatorClick();
    void ClearEditButtonModLivrMarfaClick();

protected:
    // The "Document" group: date and number, partner, work point, the source warehouse with the
    // first of extra beside it and the rest of extra two to a row, then currency and rate, agent
    // and remarks.
    QGroupBox *documentGroup(const QList<QPair<QString, QWidget *>> &extra);
    struct DateCell
    {
        QString caption;
        ui::DateEdit *edit;
        QToolButton *clear = nullptr; // none: a pad keeps the editors lined up
    };
    // The "Date" group, two dates to a row.
    QGroupBox *datesGroup(const QList<DateCell> &dates);
    // The lookup of the document variant (tip_doc_fel) among those of the row's tip_doc.
    void tipDocFelLookup(QLineEdit *edit);

    // Lays out the document, dates, address and transport groups; extra groups go below the
    // document group (left) or the dates (right).
    void arrange(QWidget *documentGroup, QWidget *datesGroup, QWidget *leftExtra = nullptr,
                 QWidget *rightExtra = nullptr);
    QGroupBox *addressGroup();
    QGroupBox *transportGroup();

private:
    void localityLookup();
};
