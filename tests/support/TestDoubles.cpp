#include "support/TestDoubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool FakeMessages::question(QObject *, const QString &text, QuestionIcon icon)
{
    shown.append({Kind::Question, text, icon});
    if (answers.empty())
        return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
}

QStringList FakeMessages::texts() const
{
    QStringList list;
    for (const Shown &message : shown)
        list.append(message.text);
    return list;
}

LaunchOutcome FakeLauncher::run(const QString &program, const QString &parameters, bool hidden, int timeoutMs)
{
    calls.append({program, parameters, hidden, timeoutMs});
    if (onRun)
        onRun(calls.last());
    return outcome;
}

void FakeVersionService::checkForNewerVersion(std::function<void(bool)> done)
{
    ++requests;
    pending = std::move(done);
}

void FakeVersionService::reply(bool newer)
{
    if (auto done = std::exchange(pending, nullptr))
        done(newer);
}

TestWorld::TestWorld()
{
    state.setAppDir(dir.path());
}

void TestWorld::writeFile(const QString &relative, const QByteArray &bytes) const
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

QByteArray TestWorld::readFile(const QString &relative) const
{
    QFile file(path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
