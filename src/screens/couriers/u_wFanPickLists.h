#pragma once

// The pick lists of the FAN Courier shipment dialog. Each opens (or refreshes) its list when
// shown; the dialog copies from the current row after OK.

#include "forms/ListPicker.h"

// FAN Courier's localities (shared reference database): localitate, judet.
class TwLocalitatiFan : public FilteredListPicker
{
    Q_OBJECT
public:
    explicit TwLocalitatiFan(QWidget *parent = nullptr);
    data::Query *dsLocalitatiFan;
    void FormShow() override;
};

// The company's bank accounts the logged-in user may use: banca, cont_banca.
class TwEuBanca : public FilteredListPicker
{
    Q_OBJECT
public:
    explicit TwEuBanca(QWidget *parent = nullptr);
    data::Query *dsEuBanca;
    void FormShow() override;
};

// Who pays: tip_plata.
class TwTipPlata : public ListPicker
{
    Q_OBJECT
public:
    explicit TwTipPlata(QWidget *parent = nullptr);
    data::Query *dsTipPlata;
};

// Standard remarks: observatie.
class TwObservatii : public ListPicker
{
    Q_OBJECT
public:
    explicit TwObservatii(QWidget *parent = nullptr);
    data::Query *dsObservatii;
};

extern TwLocalitatiFan *wLocalitatiFan;
extern TwEuBanca *wEuBanca;
extern TwTipPlata *wTipPlata;
extern TwObservatii *wObservatii;
