// A package the send run cannot place in the exchange folder after its commit,
// through the program as InstallProgram() installs it: the user sees the
// failure with the package's name and the reason, the order counts as sent,
// and once the obstacle is gone the next send, with nothing new to send,
// places that package once; the next order goes in a package of its own, and
// no order goes in two packages.
#include "DepositoryPackages.h"
#include "ErrorOf.h"
#include "OrderSendWalk.h"

#include "coreui/DialogRunner.h"

#include <QDialog>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

class DeliveryFailureInProgram : public OrderSendWalk
{
protected:
    // Signs the order with the participant's key, as "Подписать" does.
    static QString Sign(int doc)
    {
        ScopedDialogRunner runner([](QDialog& dialog) {
            if (auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("edPassword"))) {
                password->setText(kPassword);
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        return ErrorOf([&] { DocManager().Signing(doc); });
    }

    // The name the next package takes after this one: the packages' name
    // template ends in a four-digit counter before its extension.
    static QString NextPackageName(const QString& package)
    {
        static const QRegularExpression counter(QStringLiteral("(\\d{4})(\\.[^.]+)$"));
        const QRegularExpressionMatch m = counter.match(package);
        if (!m.hasMatch())
            return QString();
        return package.left(m.capturedStart(1)) + QStringLiteral("%1").arg(m.captured(1).toInt() + 1, 4, 10, QLatin1Char('0'))
               + m.captured(2);
    }

    // The numbers of the orders a sent package carries.
    QStringList OrdersIn(const QString& package)
    {
        static const QRegularExpression number(QStringLiteral("<contr_d_id>([^<]*)</contr_d_id>"));
        QStringList numbers;
        for (const QByteArray& entry : OpenDepositoryPackage(m_exchange.file(QStringLiteral("out/") + package)))
            for (const QRegularExpressionMatch& m : number.globalMatch(QString::fromUtf8(entry)))
                numbers << m.captured(1);
        return numbers;
    }
};

TEST_F(DeliveryFailureInProgram, TheFailureNamesThePackageAndTheNextSendPlacesItOnce)
{
    const int first = WholeOrder(QStringLiteral("D-10-1"));
    const int second = WholeOrder(QStringLiteral("D-10-2"));
    const int third = WholeOrder(QStringLiteral("D-10-3"));
    QStringList firstShown, failedShown, nextShown, thirdShown;
    QStringList placed;
    QString obstructed;
    QStringList afterFailure;
    QString secondStatus;
    Walk([&](TfrmMain& window) {
        UseExchangeFolders();
        ASSERT_EQ(Sign(first), QStringLiteral("(no error)"));
        firstShown = Send(window);
        ASSERT_EQ(Sent().size(), 1) << firstShown.join(QLatin1Char('/')).toStdString();

        // The name the second order's package will take is held by a folder.
        obstructed = NextPackageName(Sent().first());
        ASSERT_FALSE(obstructed.isEmpty()) << Sent().first().toStdString();
        ASSERT_TRUE(QDir().mkpath(m_exchange.file(QStringLiteral("out/") + obstructed)));
        ASSERT_EQ(Sign(second), QStringLiteral("(no error)"));
        failedShown = Send(window);
        afterFailure = Sent();
        secondStatus = Status(second);

        // The obstacle gone, the next send places it, with nothing new to send.
        QDir(m_exchange.file(QStringLiteral("out/") + obstructed)).removeRecursively();
        nextShown = Send(window);
        placed = Sent();
        ASSERT_EQ(Sign(third), QStringLiteral("(no error)"));
        thirdShown = Send(window);
    });
    const QString failure = failedShown.join(QLatin1Char('/'));
    EXPECT_TRUE(failure.contains(obstructed) && failure.contains(QStringLiteral("имя занято папкой"))) << failure.toStdString();
    EXPECT_EQ(afterFailure.size(), 1) << afterFailure.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(secondStatus, QStringLiteral("WCONF")) << "the commit stands: the order went";

    EXPECT_TRUE(placed.contains(obstructed)) << placed.join(QLatin1Char(' ')).toStdString() << " / "
                                             << nextShown.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(placed.size(), 2);
    const QStringList sent = Sent();
    EXPECT_EQ(sent.size(), 3) << thirdShown.join(QLatin1Char('/')).toStdString();
    QStringList orders;
    for (const QString& package : sent)
        orders << OrdersIn(package);
    orders.sort();
    EXPECT_EQ(orders, QStringList({QStringLiteral("D-10-1"), QStringLiteral("D-10-2"), QStringLiteral("D-10-3")}))
        << sent.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(OrdersIn(obstructed), QStringList{QStringLiteral("D-10-2")});
    EXPECT_EQ(Status(third), QStringLiteral("WCONF"));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from send_handovers")).toInt(), 0) << "nothing left to place";
}

} // namespace
