#include "common/AtomicFile.h"
#include "common/DomXml.h"
#include "common/FileLimits.h"
#include "gsdml/UProfinetXML.h"
#include "params/ParGen.h"
#include "platform/FileSystem.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot set up %s", qPrintable(path));
}

// Runs a program of the system for a set-up step; false when it is missing or fails.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// True once the process `pid` has `path` open (seen in /proc, where the system keeps its open files).
bool readsFrom(qint64 pid, const QString &path)
{
    const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
    const QStringList handles = QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot);
    for (const QString &handle : handles)
        if (QFile::symLinkTarget(folder + QLatin1Char('/') + handle) == path)
            return true;
    return false;
}

QByteArray nested(int depth)
{
    return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
}

QByteArray withAttributes(int count)
{
    QByteArray element = "<r";
    for (int i = 0; i < count; ++i)
        element += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + '"';
    return element + "/>";
}

QByteArray utf16(const QByteArray &ascii)
{
    const QString text = QString::fromLatin1(ascii);
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// The tool's output with its exit status.
std::pair<int, QString> runCli(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"), arguments);
    if (!process.waitForFinished(30000))
        qFatal("fabrion-cli did not end");
    return {process.exitCode(),
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

} // namespace

class TestCommon : public QObject {
    Q_OBJECT
private slots:
    void failedWriteKeepsEarlierFile_data();
    void failedWriteKeepsEarlierFile();
    void specialFilesAreNotReplaced_data();
    void specialFilesAreNotReplaced();
    void linkToFileIsFollowed();
    void cliOnFullDisk_data();
    void cliOnFullDisk();
    void documentLimits_data();
    void documentLimits();
    void unreadableIsNotMissing_data();
    void unreadableIsNotMissing();
    void cliRefusesHostileParGen_data();
    void cliRefusesHostileParGen();
    void cliOutputLost_data();
    void cliOutputLost();
    void mbusDecodeFileWithoutTelegrams();
};

void TestCommon::failedWriteKeepsEarlierFile_data()
{
    QTest::addColumn<qsizetype>("passed"); // bytes the system takes before it fails
    QTest::addColumn<bool>("failsAtSync"); // the failure shows only when the data is synced
    QTest::addColumn<QString>("reason");
    QTest::newRow("full at the first byte") << qsizetype(0) << false << "No space left on device";
    QTest::newRow("quota after half") << qsizetype(1024) << false << "Disk quota exceeded";
    QTest::newRow("I/O error at sync") << qsizetype(-1) << true << "Input/output error";
}

// Whatever the system refuses, at the first byte, halfway or only when flushed to the disk, the earlier
// file stays whole, no temporary file is left behind, and the reason reaches the caller.
void TestCommon::failedWriteKeepsEarlierFile()
{
    QFETCH(qsizetype, passed);
    QFETCH(bool, failsAtSync);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ParGen.xml"));
    const QByteArray earlier = "<Par_Gen><PROFINET_IP1>10</PROFINET_IP1></Par_Gen>\r\n";
    writeFile(path, earlier);

    const AtomicFile::ScopedDiskWrite failing(
        [&](int handle, const QByteArray &data, bool sync, QString *why) {
            const QByteArray part = passed < 0 ? data : data.left(passed);
            if (!FileSystem::writeAll(handle, part, false, why))
                return false;
            if (failsAtSync && !sync)
                return true;
            *why = reason;
            return false;
        });
    QString error;
    QVERIFY(!writeFileAtomically(path, QByteArray(2048, 'N'), &error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)) && error.contains(reason), qPrintable(error));
    QCOMPARE(readAll(path), earlier);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ParGen.xml"});
}

void TestCommon::specialFilesAreNotReplaced_data()
{
    QTest::addColumn<QString>("kind");  // fifo, null, full or socket
    QTest::addColumn<bool>("viaLink");  // the path is a symbolic link to it
    QTest::addColumn<QString>("error"); // a part of the error; empty when the write must succeed
    QTest::newRow("FIFO") << "fifo" << false << "";
    QTest::newRow("link to a FIFO") << "fifo" << true << "";
    QTest::newRow("FIFO nobody reads") << "lonely fifo" << false << "a pipe that no program reads from";
    QTest::newRow("null device") << "null" << false << "";
    QTest::newRow("link to the null device") << "null" << true << "";
    QTest::newRow("full device") << "full" << false << "No space left on device";
    QTest::newRow("socket") << "socket" << false << "it is a socket, not a file";
    QTest::newRow("link to a socket") << "socket" << true << "it is a socket, not a file";
}

// A pipe or a character device is written in place and stays what it was; a socket is refused. All of
// them live in a scratch folder: nothing under /dev is touched.
void TestCommon::specialFilesAreNotReplaced()
{
    QFETCH(QString, kind);
    QFETCH(bool, viaLink);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString special = dir.filePath(kind);
    QLocalServer server;
    FileSystem::Kind expected = FileSystem::Kind::CharDevice;
    if (kind.endsWith(QLatin1String("fifo"))) {
        QVERIFY(run(QStringLiteral("mkfifo"), {special}));
        expected = FileSystem::Kind::Fifo;
    } else if (kind == QLatin1String("socket")) {
        QVERIFY2(server.listen(special), qPrintable(server.errorString()));
        expected = FileSystem::Kind::Socket;
    } else if (!run(QStringLiteral("mknod"),
                    {special, QStringLiteral("c"), QStringLiteral("1"),
                     kind == QLatin1String("null") ? QStringLiteral("3") : QStringLiteral("7")})) {
        QSKIP("making a device node needs root");
    }
    QCOMPARE(FileSystem::kind(special), expected);
    const QString path = viaLink ? dir.filePath(QStringLiteral("Fabrion.xml")) : special;
    if (viaLink)
        QVERIFY(QFile::link(special, path));

    const QByteArray data = "<Conf_Settings></Conf_Settings>\r\n";
    QProcess reader; // a FIFO is only written while a program reads from it
    const bool read = kind == QLatin1String("fifo");
    if (read) {
        // Opened for reading and writing, the pipe's reader neither waits for a writer nor sees the end
        // before the content has come; it reads as many bytes as are written.
        reader.start(QStringLiteral("sh"),
                     {QStringLiteral("-c"), QStringLiteral("exec 3<>\"$1\"; exec head -c $2 <&3"),
                      QStringLiteral("sh"), special, QString::number(data.size())});
        QVERIFY(reader.waitForStarted());
        QTRY_VERIFY(readsFrom(reader.processId(), special));
    }
    QString message;
    QCOMPARE(writeFileAtomically(path, data, &message), error.isEmpty());
    QVERIFY2(message.contains(error), qPrintable(message));
    if (read) {
        QVERIFY(reader.waitForFinished(10000));
        QCOMPARE(reader.readAllStandardOutput(), data);
    }
    QCOMPARE(FileSystem::kind(special), expected);
    QCOMPARE(QFileInfo(path).isSymLink(), viaLink);
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                 .size(),
             viaLink ? 2 : 1);
}

// A link to a regular file keeps working as a link: the file it names gets the content.
void TestCommon::linkToFileIsFollowed()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("shared/Fabrion.xml"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("shared"))));
    writeFile(target, "old");
    const QString link = dir.filePath(QStringLiteral("Fabrion.xml"));
    QVERIFY(QFile::link(target, link));
    QVERIFY(writeFileAtomically(link, "new"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(target), QByteArray("new"));
}

void TestCommon::cliOnFullDisk_data()
{
    QTest::addColumn<QStringList>("arguments"); // CONF stands for the configuration folder
    QTest::addColumn<QString>("earlier");       // the file on the full disk that must stay whole
    QTest::addColumn<int>("status");
    const QString gsdml = Gsdml::composeFileName(QString(), QDate::currentDate());
    QTest::newRow("bank") << QStringList{"bank", "CONF"} << "bank.bin" << 1;
    QTest::newRow("bank -o") << QStringList{"bank", "CONF", "-o", "CONF/bin/image.bin"} << "image.bin" << 1;
    QTest::newRow("gsdml") << QStringList{"gsdml", "CONF", "-o", "CONF/bin"} << gsdml << 1;
    QTest::newRow("gsd") << QStringList{"gsd", "CONF", "-o", "CONF/bin/GX52810.gsd"} << "GX52810.gsd" << 1;
    QTest::newRow("update") << QStringList{"update", "CONF", "--ip", "127.0.0.1", "--skip-ping"} << "bank.bin"
                            << 8;
}

// The command-line tool on a disk that is full: a small file system of its own in a private mount
// namespace, filled up before the tool runs. The tool must fail, say so, and leave the earlier file whole.
void TestCommon::cliOnFullDisk()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, earlier);
    QFETCH(int, status);
    if (!run(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}))
        QSKIP("this machine allows no private mount namespace (it needs root)");
    QTemporaryDir dir;
    // A copy of the tool whose own folder is scratch: an update writes its job and lock beside the tool.
    const QString tool = dir.filePath(QStringLiteral("fabrion-cli"));
    QVERIFY(QFile::copy(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"), tool));
    const QString conf = dir.filePath(QStringLiteral("Plant 7"));
    QVERIFY(QDir().mkpath(conf + QStringLiteral("/bin")));
    QVERIFY(ParGen::saveParGen(conf + QLatin1Char('/') + ParGen::FileName, ParGen::newConfigurationTexts()));
    for (QString &argument : arguments)
        argument.replace(QLatin1String("CONF"), conf);

    const QString kept = dir.filePath(QStringLiteral("kept"));
    QProcess process;
    process.start(QStringLiteral("unshare"),
                  QStringList{QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("set -e; mount -t tmpfs -o size=16k tmpfs \"$1/bin\";"
                                             "printf EARLIER > \"$1/bin/$2\";"
                                             "dd if=/dev/zero of=\"$1/bin/fill\" bs=1k 2>/dev/null || true;"
                                             "c=$1; e=$2; k=$3; shift 3; set +e; \"$@\"; s=$?;"
                                             "cp \"$c/bin/$e\" \"$k\"; exit $s"),
                              QStringLiteral("sh"), conf, earlier, kept, tool} +
                      arguments);
    QVERIFY(process.waitForFinished(30000));
    const QString output =
        QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    QCOMPARE(process.exitCode(), status);
    QVERIFY2(output.contains(QStringLiteral("No space left on device")), qPrintable(output));
    QCOMPARE(readAll(kept), QByteArray("EARLIER"));
}

void TestCommon::documentLimits_data()
{
    using FileLimits::MaxXmlAttributes;
    using FileLimits::MaxXmlDepth;
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("refusal"); // a part of the reason; empty when the document loads
    QTest::newRow("depth at the limit") << nested(MaxXmlDepth) << "";
    QTest::newRow("depth past the limit")
        << nested(MaxXmlDepth + 1) << QStringLiteral("nest more than %1 deep").arg(MaxXmlDepth);
    QTest::newRow("UTF-16 depth past the limit") << QByteArray("\xFF\xFE") + utf16(nested(MaxXmlDepth + 1))
                                                 << QStringLiteral("nest more than %1 deep").arg(MaxXmlDepth);
    QTest::newRow("attributes at the limit") << withAttributes(MaxXmlAttributes) << "";
    QTest::newRow("attributes past the limit")
        << withAttributes(MaxXmlAttributes + 1)
        << QStringLiteral("more than %1 attributes").arg(MaxXmlAttributes);
    QTest::newRow("size at the limit") << "<r>" + QByteArray(FileLimits::MaxFileBytes - 7, 'x') + "</r>"
                                       << "";
    QTest::newRow("size past the limit")
        << "<r>" + QByteArray(FileLimits::MaxFileBytes - 6, 'x') + "</r>"
        << QStringLiteral("larger than %1 MiB").arg(FileLimits::MaxFileBytes / (1024 * 1024));
    // What only looks like markup adds no depth and no attributes.
    QTest::newRow("markup in comments, CDATA, values and a declaration")
        << "<?xml version=\"1.0\"?><!DOCTYPE r [<!-- <a> -->]><r><!--" + QByteArray("<a>").repeated(300) +
               "--><![CDATA[" + QByteArray("<a x=1>").repeated(300) + "]]><v w=\"" +
               QByteArray("=/>'").repeated(300) + "\"/>" + QByteArray("<e/>").repeated(300) + "</r>"
        << "";
}

// A document one step past a limit is refused before the parser sees it, with the limit in the reason;
// one at the limit loads.
void TestCommon::documentLimits()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ParGen.xml"));
    writeFile(path, document);
    for (const DomXml::Loaded &loaded : {DomXml::parse(document), DomXml::loadFile(path)}) {
        if (refusal.isEmpty()) {
            QVERIFY2(loaded.ok(), qPrintable(loaded.error));
        } else {
            QCOMPARE(loaded.status, DomXml::Loaded::Status::Unreadable);
            QVERIFY2(loaded.error.contains(refusal), qPrintable(loaded.error));
        }
    }
}

void TestCommon::unreadableIsNotMissing_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("status"); // DomXml::Loaded::Status
    QTest::newRow("absent") << "absent" << int(DomXml::Loaded::Status::Missing);
    QTest::newRow("dangling link") << "dangling" << int(DomXml::Loaded::Status::Unreadable);
    QTest::newRow("link loop") << "loop" << int(DomXml::Loaded::Status::Unreadable);
    QTest::newRow("folder") << "folder" << int(DomXml::Loaded::Status::Unreadable);
    QTest::newRow("FIFO") << "fifo" << int(DomXml::Loaded::Status::Unreadable);
}

// Only a file that is not there at all is missing; anything else that cannot be read is an error, so no
// reader puts its missing-file values in place of a file the user has.
void TestCommon::unreadableIsNotMissing()
{
    QFETCH(QString, setup);
    QFETCH(int, status);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ParGen.xml"));
    if (setup == QLatin1String("dangling"))
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone/ParGen.xml")), path));
    else if (setup == QLatin1String("loop"))
        QVERIFY(QFile::link(path, path));
    else if (setup == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else if (setup == QLatin1String("fifo"))
        QVERIFY(run(QStringLiteral("mkfifo"), {path}));
    const DomXml::Loaded loaded = DomXml::loadFile(path);
    QCOMPARE(int(loaded.status), status);
    QCOMPARE(loaded.error.isEmpty(), status == int(DomXml::Loaded::Status::Missing));
}

void TestCommon::cliRefusesHostileParGen_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    for (const char *command : {"bank", "gsd", "update"}) {
        const int failed = QByteArray(command) == "update" ? 3 : 1;
        QTest::addRow("%s, 100000 nested elements", command)
            << command << "deep" << failed << "nest more than";
        QTest::addRow("%s, 200000 attributes", command) << command << "attributes" << failed << "attributes";
        QTest::addRow("%s, dangling link", command) << command << "dangling" << failed << "cannot be reached";
    }
}

// The readers behind the tool refuse a hostile or unreachable ParGen.xml and say why; none takes it for a
// missing file and goes on with the missing-file values.
void TestCommon::cliRefusesHostileParGen()
{
    QFETCH(QString, command);
    QFETCH(QString, setup);
    QFETCH(int, status);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString conf = dir.filePath(QStringLiteral("Plant 7"));
    QVERIFY(QDir().mkpath(conf + QStringLiteral("/bin")));
    const QString parGen = conf + QLatin1Char('/') + ParGen::FileName;
    if (setup == QLatin1String("deep"))
        writeFile(parGen, "<Par_Gen>" + nested(100000) + "</Par_Gen>");
    else if (setup == QLatin1String("attributes"))
        writeFile(parGen, "<Par_Gen>" + withAttributes(200000) + "</Par_Gen>");
    else
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere/ParGen.xml")), parGen));
    QStringList arguments{command, conf};
    if (command == QLatin1String("update"))
        arguments << QStringLiteral("--ip") << QStringLiteral("127.0.0.1") << QStringLiteral("--skip-ping");
    const auto [exitCode, output] = runCli(arguments);
    QVERIFY2(output.contains(said) && output.contains(QStringLiteral("ParGen.xml")), qPrintable(output));
    QCOMPARE(exitCode, status);
    QVERIFY(!QFileInfo::exists(conf + QStringLiteral("/bin/bank.bin")));
}

void TestCommon::cliOutputLost_data()
{
    QTest::addColumn<QStringList>("arguments"); // CONF stands for a configuration folder
    QTest::newRow("texts") << QStringList{"texts"};
    QTest::newRow("mbus-decode") << QStringList{"mbus-decode", "-f", FABRION_TEST_DATA "/mbus/wired.txt"};
    QTest::newRow("gsdml") << QStringList{"gsdml", "CONF"};
    QTest::newRow("gsd") << QStringList{"gsd", "CONF"};
    QTest::newRow("bank") << QStringList{"bank", "CONF"};
}

// Standard output on a full device (a node like /dev/full, made in a scratch folder): what the command
// printed is lost, so it must not report success.
void TestCommon::cliOutputLost()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("full"));
    if (!run(QStringLiteral("mknod"), {full, QStringLiteral("c"), QStringLiteral("1"), QStringLiteral("7")}))
        QSKIP("making a device node needs root");
    const QString conf = dir.filePath(QStringLiteral("Plant 7"));
    QVERIFY(QDir().mkpath(conf));
    QVERIFY(ParGen::saveParGen(conf + QLatin1Char('/') + ParGen::FileName, ParGen::newConfigurationTexts()));
    for (QString &argument : arguments)
        argument.replace(QLatin1String("CONF"), conf);
    QProcess process;
    process.setStandardOutputFile(full);
    process.start(QStringLiteral(FABRION_BIN_DIR "/fabrion-cli"), arguments);
    QVERIFY(process.waitForFinished(30000));
    const QString said = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("standard output")), qPrintable(said));
    QCOMPARE(process.exitCode(), 1);
}

// A file of telegrams that holds none is a failure of its own, not a usage error.
void TestCommon::mbusDecodeFileWithoutTelegrams()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frames.txt"));
    writeFile(path, "# only a comment\n\n   \n");
    const auto [exitCode, output] = runCli({QStringLiteral("mbus-decode"), QStringLiteral("-f"), path});
    QCOMPARE(exitCode, 1);
    QVERIFY2(output.contains(QStringLiteral("no telegrams in ") + path), qPrintable(output));
    QVERIFY(!output.contains(QStringLiteral("usage:")));
}

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
