/*
 * Builds a query on config_crosspoint over dmCon's conQiv, or over no connection when dmCon is
 * null. CrossPostLivrare reads that configuration and stores the base URL, POST and "Login" as the
 * request parts, sending nothing.
 */
#include "services/wms/u_fmxProcWMS.h"

#include "database/u_dmCon.h"
#include "services/wms/u_fmxProcWmsCrosspoint.h"

TfmxProcWMS *fmxProcWMS = nullptr;

TfmxProcWMS::TfmxProcWMS(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("fmxProcWMS"));
    dsCofigCross = new data::Query(dmCon ? dmCon->conQiv : nullptr, this);
    dsCofigCross->setObjectName(QStringLiteral("dsCofigCross"));
    dsCofigCross->setSQL(QStringLiteral("select * from config_crosspoint"));
}

void TfmxProcWMS::CrossPostLivrare()
{
    const CrosspointConfig c = readCrosspointConfig(dsCofigCross, QStringLiteral("config_crosspoint nu are articole"));
    m_baseUrl = c.baseUrl;
    m_method = QStringLiteral("POST");
    m_resource = QStringLiteral("Login");
}
