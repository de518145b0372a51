/*
 * Runs one save, find and replace scenario against two keychains, one in memory and one that talks
 * to a Secret Service over D-Bus. The helpers write() and read() reduce the interface to the steps
 * of a sign-in form. For the real service, a helper class starts a private bus and a keyring
 * daemon, and the test is skipped when that fails. The session bus address is an environment
 * variable of the whole process, so the order in which it is set and used matters.
 */
#include "platform/Keychain.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using platform::InMemoryKeychain;
using platform::Keychain;
using platform::SecretServiceKeychain;

namespace {

const QString service = QStringLiteral("com.example.readingdesk");
const QString userItem = QStringLiteral("TomebayUserName");
const QString passwordItem = QStringLiteral("TomebayPassword");

// Writes as the sign-in form does: replace a found item, else add one.
Keychain::Status write(Keychain& keychain, const QString& account, const QByteArray& data)
{
    // A search that finds nothing leads to an add, whether the item is absent or the keychain is
    // failing. The add then has to report the failure.
    if (auto found = keychain.findGenericPassword(service, account))
        return keychain.modify(found->item, data);
    return keychain.addGenericPassword(service, account, data);
}

std::optional<QByteArray> read(Keychain& keychain, const QString& account)
{
    auto found = keychain.findGenericPassword(service, account);
    // Keeps an absent item (no value) apart from a blank one (a value of zero bytes).
    return found ? std::optional<QByteArray>(found->data) : std::nullopt;
}

// Saving, finding and replacing the two items of the sign-in form, and a
// blank value kept as an item of zero bytes.
void exerciseTwoItems(Keychain& keychain)
{
    // The scenario needs a keychain without these items, so it can run only once on the same
    // store.
    EXPECT_FALSE(read(keychain, userItem));
    // The ö takes two bytes in UTF-8, which shows that the data comes back byte for byte.
    ASSERT_EQ(write(keychain, userItem, QString("jörg@example.com").toUtf8()), Keychain::Status::Success);
    ASSERT_EQ(write(keychain, passwordItem, "first secret"), Keychain::Status::Success);
    EXPECT_EQ(read(keychain, userItem), QString("jörg@example.com").toUtf8());
    EXPECT_EQ(read(keychain, passwordItem), QByteArray("first secret"));

    // The item exists by now, so this write goes through modify(). The other item must keep its
    // value.
    ASSERT_EQ(write(keychain, passwordItem, "second secret"), Keychain::Status::Success);
    EXPECT_EQ(read(keychain, passwordItem), QByteArray("second secret"));
    EXPECT_EQ(read(keychain, userItem), QString("jörg@example.com").toUtf8());

    ASSERT_EQ(write(keychain, userItem, QByteArray()), Keychain::Status::Success);
    // Looks the item up directly to show that it is still there: a blank value must not turn into
    // a deletion.
    const auto blank = keychain.findGenericPassword(service, userItem);
    ASSERT_TRUE(blank);
    EXPECT_TRUE(blank->data.isEmpty());
    EXPECT_FALSE(read(keychain, QStringLiteral("OtherItem")));
}

TEST(InMemoryKeychain, SavesFindsAndReplacesItems)
{
    InMemoryKeychain keychain;
    exerciseTwoItems(keychain);
    // Four writes were made to two accounts, so a count of 2 proves that replacing did not add
    // duplicates.
    EXPECT_EQ(keychain.count(), 2u);
}

TEST(InMemoryKeychain, AFailingKeychainChangesNothing)
{
    InMemoryKeychain keychain;
    ASSERT_EQ(write(keychain, userItem, "kept"), Keychain::Status::Success);
    keychain.setFailure(Keychain::Status::NotAvailable);
    EXPECT_EQ(write(keychain, userItem, "lost"), Keychain::Status::NotAvailable);
    // While the failure is set, even a stored item is not found. After it is cleared, the first
    // value shows that the failed write left nothing behind.
    EXPECT_FALSE(read(keychain, userItem));
    keychain.setFailure(std::nullopt);
    EXPECT_EQ(read(keychain, userItem), QByteArray("kept"));
}

TEST(SecretServiceKeychain, WithoutASecretServiceNothingIsSavedOrFound)
{
    // A bus address where nobody listens: libsecret cannot reach a service.
    const QString missing = QDir(testsupport::scratchDir()).filePath("no-bus");
    // Set before the keychain is made, so that its calls use this address. The value stays in the
    // process after the test, until the private service below puts its own in its place.
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + missing).toUtf8());
    SecretServiceKeychain keychain;
    EXPECT_NE(keychain.addGenericPassword(service, userItem, "secret"), Keychain::Status::Success);
    EXPECT_FALSE(keychain.findGenericPassword(service, userItem));
}

// A private session bus with an unlocked gnome-keyring-daemon, started and
// ended by the test.
class PrivateSecretService {
public:
    // Starts the bus, then the daemon on it, and returns once the service can be used. It does not
    // throw: a failing step stores its reason and returns, so callers must look at problem()
    // before using the service.
    PrivateSecretService()
    {
        const QString daemon = QStandardPaths::findExecutable("gnome-keyring-daemon");
        const QString bus = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty() || bus.isEmpty()) {
            problem_ = "gnome-keyring-daemon or dbus-daemon is not installed";
            return;
        }
        const QDir root(testsupport::scratchDir());
        root.mkpath("keyring/home");
        root.mkpath("keyring/data");
        root.mkpath("keyring/runtime");
        // The XDG base directory rules ask for a runtime directory that its owner alone can
        // access.
        QFile::setPermissions(root.filePath("keyring/runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        bus_.setProgram(bus);
        // The bus prints its address on standard output, where it is read below. Staying in the
        // foreground keeps it a child process that the destructor can end.
        bus_.setArguments({ "--session", "--nofork", "--print-address=1" });
        bus_.start();
        if (!bus_.waitForStarted() || !bus_.waitForReadyRead(10000)) {
            problem_ = "the private D-Bus session did not start";
            return;
        }
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();

        // These values go to the daemon alone. Its home, data and runtime folders lie in the
        // scratch folder, so the user's own keyring is not touched.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address_);
        env.insert("HOME", root.filePath("keyring/home"));
        env.insert("XDG_DATA_HOME", root.filePath("keyring/data"));
        env.insert("XDG_RUNTIME_DIR", root.filePath("keyring/runtime"));
        keyring_.setProcessEnvironment(env);
        keyring_.setProgram(daemon);
        keyring_.setArguments({ "--unlock", "--components=secrets", "--foreground" });
        keyring_.start();
        if (!keyring_.waitForStarted()) {
            problem_ = "gnome-keyring-daemon did not start";
            return;
        }
        keyring_.write("keychain-test-password");
        keyring_.waitForBytesWritten(5000);
        // The daemon reads the password from standard input up to its end, so the channel must be
        // closed for the unlocking to go ahead.
        keyring_.closeWriteChannel();

        // Ready once the daemon owns the Secret Service name on our bus.
        QDBusConnection connection = QDBusConnection::connectToBus(address_, "keychain-test");
        QDeadlineTimer deadline(20000);
        // Polls every 50 milliseconds until the name is owned, the daemon exits or 20 seconds have
        // passed. The bus is asked for the name only when the connection stands.
        while (!deadline.hasExpired() && keyring_.state() == QProcess::Running
            && !(connection.isConnected()
                && connection.interface()->isServiceRegistered("org.freedesktop.secrets").value()))
            QThread::msleep(50);
        // Asked once more, because the loop can also end through the deadline or the daemon's
        // exit.
        const bool ready = connection.isConnected()
            && connection.interface()->isServiceRegistered("org.freedesktop.secrets").value();
        if (!ready) {
            problem_ = "gnome-keyring-daemon did not offer the Secret Service: "
                + QString::fromUtf8(keyring_.readAllStandardError()).trimmed();
            QDBusConnection::disconnectFromBus("keychain-test");
            return;
        }
        QDBusConnection::disconnectFromBus("keychain-test");
        // Done last, so the process is pointed at the private bus only after the service has
        // answered; a failed start leaves the variable as it was.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
    }

    ~PrivateSecretService()
    {
        // The daemon goes first because it is a client of the bus. Each process gets five seconds
        // to end by itself before it is killed, and one that never started is passed over.
        for (QProcess* process : { &keyring_, &bus_ }) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    const QString& problem() const { return problem_; }

private:
    QProcess bus_;
    QProcess keyring_;
    QString address_;
    QString problem_;
};

TEST(SecretServiceKeychain, SavesFindsAndReplacesTheTwoItemsInARealSecretService)
{
    // Declared before the keychains, so it is destroyed after them and the service outlives its
    // users.
    PrivateSecretService secrets;
    if (!secrets.problem().isEmpty())
        GTEST_SKIP() << "No Secret Service for this test: " << secrets.problem().toStdString();
    SecretServiceKeychain keychain;
    exerciseTwoItems(keychain);
    // A second keychain object reads what the first one stored.
    SecretServiceKeychain other;
    EXPECT_EQ(read(other, passwordItem), QByteArray("second secret"));
}

} // namespace
