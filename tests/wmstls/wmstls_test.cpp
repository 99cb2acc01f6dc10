// The warehouse client talks TLS 1.2 or newer only. The system's OpenSSL settings may already
// refuse older protocols; this binary allows them (a permissive OpenSSL configuration, set before
// anything loads OpenSSL), so only the client's own setting can refuse a TLS 1.1 server.

#include "database/u_dmCon.h"
#include "services/wms/u_fmxProcWmsCrosspoint.h"

#include "AppFixture.h"
#include "LocalServers.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

const bool g_permissiveOpenSsl = [] {
    const QString path = QDir::temp().filePath(QStringLiteral("wqiv-wmstls-%1.cnf").arg(getpid()));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("openssl_conf = openssl_init\n[openssl_init]\nssl_conf = ssl_sect\n[ssl_sect]\n"
                "system_default = sd\n[sd]\nMinProtocol = TLSv1\nCipherString = DEFAULT:@SECLEVEL=0\n");
    setenv("OPENSSL_CONF", path.toLocal8Bit().constData(), 1);
    return true;
}();

TEST(WmsTls, ATls11ServerIsRefusedBeforeItsCertificateIsEvenLookedAt)
{
    ASSERT_TRUE(g_permissiveOpenSsl);
    wqivtest::application("test_wmstls");
    wqivtest::Instances instances;
    wqivtest::makeCompanyDmCon(instances, QStringLiteral("ion"));
    instances.make(fmxProcWmsCrosspoint);
    wqivtest::HttpTestServer old(true, true);
    wqivtest::companySql("delete from config_crosspoint");
    wqivtest::companySql(QStringLiteral("insert into config_crosspoint (firma_wms, base_url, username_wms, pass_wms,"
                                        " cod_client_3pl) values ('Crosspoint', '%1', 'u', 'p', 'C')")
                             .arg(old.baseUrl()));
    QString unused;
    const auto [message, error] =
        wqivtest::shownFailureOf([&] { fmxProcWmsCrosspoint->PostPartener("P", true, unused); });
    EXPECT_TRUE(message.contains(QLatin1String("conexiunea securizata (TLS)"))) << message.toStdString();
    // Over TLS 1.1 the handshake would get as far as the self-signed certificate.
    EXPECT_TRUE(error.contains(QLatin1String("protocol"), Qt::CaseInsensitive)) << error.toStdString();
    EXPECT_FALSE(error.contains(QLatin1String("certificate"), Qt::CaseInsensitive)) << error.toStdString();
}

} // namespace
