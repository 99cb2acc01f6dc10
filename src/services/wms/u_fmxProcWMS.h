#pragma once

#include "platform/data/Query.h"

#include <QObject>
#include <QString>

// Second service form of the outside warehouse's WMS: prepares a request to the WMS's "Login"
// resource from config_crosspoint and sends nothing. No screen calls it; the operations that
// talk to the WMS are those of TfmxProcWmsCrosspoint.
class TfmxProcWMS : public QObject
{
    Q_OBJECT
public:
    explicit TfmxProcWMS(QObject *parent = nullptr);

    data::Query *dsCofigCross;

    // The request as CrossPostLivrare leaves it.
    QString baseUrl() const { return m_baseUrl; }
    QString method() const { return m_method; }
    QString resource() const { return m_resource; }

    // Loads the configuration ("config_crosspoint nu are articole" unless it has exactly one
    // row), points the request at the WMS and at POST "Login"; nothing is sent.
    void CrossPostLivrare();

private:
    QString m_baseUrl, m_method, m_resource;
};

extern TfmxProcWMS *fmxProcWMS;
