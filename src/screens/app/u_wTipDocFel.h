#pragma once

#include "forms/ListPicker.h"

// Subtypes of one document type (paramTipDoc); the caller reads tip_doc_fel of the current row.
class TwTipDocFel : public ListPicker
{
    Q_OBJECT
public:
    explicit TwTipDocFel(QWidget *parent = nullptr);

    QString paramTipDoc; // the document type whose subtypes are listed

    data::Query *dsTipDocFel;

    // handlers
    void FormShow() override;
};

extern TwTipDocFel *wTipDocFel;
