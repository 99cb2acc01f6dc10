// A courier call as the user meets it: the DPD dialog's "Scrie AWB" against a slow, failing or
// absent DPD, watched from the UI thread while the call runs.

#include "screens/couriers/u_wAwbDpdTrimite.h"

#include "platform/ui/BusyCall.h"

#include "DpdTestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace dpdtest;

namespace {

// A press and release at the middle of `w`, as a user's click arrives.
void press(QWidget *w)
{
    // The press lands at the widget's centre in its own coordinates, with the matching screen
    // point. Both events go through QApplication::sendEvent, so they are delivered before press
    // returns.
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent down(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The release lists Qt::NoButton as the buttons held, since no button is down once it has
    // happened.
    QMouseEvent up(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QApplication::sendEvent(w, &up);
}

// Looks for a visible top-level widget named ui::busyNoticeName. When `text` is given, it is set
// from that widget's direct QLabel children; with several labels, the last one's text is kept.
bool noticeShown(QString *text = nullptr)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(ui::busyNoticeName) && w->isVisible()) {
            if (text)
                for (QObject *c : w->children())
                    if (auto *label = qobject_cast<QLabel *>(c))
                        *text = label->text();
            return true;
        }
    return false;
}

// What the UI thread saw while a call ran: its timer kept firing, the cursor, the notice.
struct Watch
{
    // Counts the sampler's timeouts; it can only grow while the UI thread keeps handling events
    // during the call.
    int ticks = 0;
    bool waitCursor = false;
    // Set when any tick saw no override cursor, or one that is not the wait cursor.
    bool otherCursor = false;
    bool notice = false;
    QString noticeText;
};

class BusyCallTest : public ShipmentDialogTest
{
protected:
    TwAwbDpdTrimite *dlg() { return wAwbDpdTrimite; }

    // Presses "Scrie AWB" once and watches; while the call runs, presses it (and `probe`) again.
    Watch sendWatched(QPushButton *probe)
    {
        Watch w;
        // The sampler runs on the UI thread. With a 900 ms delay and a 20 ms interval it gets
        // about 45 ticks, well past the 10 the slow cases require.
        QTimer sampler;
        sampler.setInterval(20);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            ++w.ticks;
            const QCursor *c = QGuiApplication::overrideCursor();
            (c && c->shape() == Qt::WaitCursor ? w.waitCursor : w.otherCursor) = true;
            w.notice = w.notice || noticeShown(&w.noticeText);
            // At the third tick, about 60 ms in, it presses the send button and the probe again. A
            // call that ends sooner never reaches this tick, so the second press only happens for
            // slow calls.
            if (w.ticks == 3) {
                press(dlg()->ButtonTrimiteAwb);
                press(probe);
            }
        });
        sampler.start();
        // click() returns only once the call is over, so every sample is taken while the call
        // runs.
        dlg()->ButtonTrimiteAwb->click();
        sampler.stop();
        return w;
    }
};

TEST_F(BusyCallTest, TheWindowShowsItIsBusyForTheWholeCallAndTakesNoSecondPress)
{
    accounts();
    QPushButton probe(QStringLiteral("probe"));
    int probed = 0;
    QObject::connect(&probe, &QPushButton::clicked, [&] { ++probed; });
    probe.show();
    press(&probe);
    ASSERT_EQ(probed, 1) << "a press reaches a button when no call runs";

    // The server listens on a free loopback port and then closes it, so a later connection to that
    // port is refused. Case F4 points DPD's address at this port.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 refusedPort = closed.serverPort();
    closed.close();

    struct Case
    {
        const char *doc; // one document each: a written AWB covers its lines
        const char *what;
        int delayMs;
        std::function<void()> arrange;
        bool slow;          // long enough for the notice
        QString error;      // the message box, empty for a written AWB
    };
    const Case cases[] = {
        {"F1", "slow answer, AWB written", 900, {}, true, {}},
        {"F2", "fast answer, AWB written", 0, {}, false, {}},
        {"F3", "slow HTTP 500", 900, [&] { fake->fail("/shipment", Fault::Status, 500, "down"); }, true,
         QStringLiteral("DPD a raspuns cu o eroare a serverului (HTTP 500 Failed Here), care poate veni dupa ce "
                        "cererea a fost primita.\nNu se stie daca DPD a creat AWB-ul. Verificati la DPD inainte de a "
                        "trimite din nou.")},
        {"F4", "connection refused", 0,
         [&] {
             // The port comes from the closed server above, so the client fails to connect before
             // any request reaches the fake.
             wqivtest::companySql(QStringLiteral("update firma_servicii_web set adresa_ip = '127.0.0.1:%1'"
                                                 " where firma = 'DPD'")
                                      .arg(refusedPort));
         },
         false, QStringLiteral("DPD: conexiunea a fost refuzata. Verificati adresa si conexiunea la retea.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        // The delay and the arranged fault are set before the dialog is prepared and shown, so
        // they are in force for this case's press.
        fake->delayReplies(c.delayMs);
        if (c.arrange)
            c.arrange();
        doc("FactCI", c.doc, "D-Client SRL");
        dlg()->paramDocumente = keys({QStringLiteral("FactCI ") + c.doc});
        dlg()->paramGreutateTotala = 2;
        dlg()->paramRamburs = 10;
        dlg()->paramDenScurtaAgg = QStringLiteral("Cafea");
        dlg()->FormShow();
        dlg()->show();
        const int sent = fake->shipmentRequests();

        const Watch w = sendWatched(&probe);

        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is restored";
        EXPECT_FALSE(noticeShown()) << "the notice is gone";
        EXPECT_EQ(dialogs.errors().value(0), c.error);
        if (c.slow) {
            EXPECT_GT(w.ticks, 10) << "the window kept processing events";
            EXPECT_TRUE(w.waitCursor);
            EXPECT_FALSE(w.otherCursor) << "the wait cursor stays for the whole call";
            EXPECT_TRUE(w.notice);
            EXPECT_EQ(w.noticeText, "Se asteapta raspunsul de la DPD...");
        } else {
            EXPECT_FALSE(w.notice) << "no notice for a call that is over at once";
        }
        // Only the press before the loop reached the probe. The presses made during each call must
        // not add to it.
        EXPECT_EQ(probed, 1) << "no press reached a window during the call";
        // The fake counts a request for every written AWB and for the slow HTTP 500 case. The
        // refused connection never reaches it. In every case the second press adds nothing.
        const bool reached = c.error.isEmpty() || c.delayMs > 0;
        EXPECT_EQ(fake->shipmentRequests(), sent + (reached ? 1 : 0)) << "the second press sent nothing";
        // The dialog is hidden so that the next case prepares and shows it from the start.
        dlg()->hide();
    }
}

} // namespace
