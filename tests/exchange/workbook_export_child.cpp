// The export of a database into an existing workbook, run as a process of its own so that a test can
// kill it while it writes: arguments database and workbook. Once the new file has bytes on the disk
// it prints "writing" and waits to be killed.

#include "Database.h"
#include "exchange/ExchangeSource.h"
#include "exchange/ExportCommand.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <unistd.h>

namespace {

class StopWhileWriting final : public tarv::exchange::ExchangeProgress {
public:
    explicit StopWhileWriting(const QString &target) : target_(target) {}
    void Show() override {}
    void SetValue(double f) override { last_ = f; }
    void SetText(const QString &) override {}
    void SetTextVisible(bool) override {}
    void Unload() override {}
    void ProcessEvents() override
    {
        if (last_ < 1)
            return;
        // The file being written beside the workbook, by its temporary name.
        const QFileInfo target(target_);
        const QRegularExpression temporary(QStringLiteral("^\\.") + QRegularExpression::escape(target.fileName()) +
                                           QStringLiteral("\\.tmp[0-9]+-[0-9]+\\.out\\.[A-Za-z0-9]{6}$"));
        for (const QFileInfo &f : QDir(target.absolutePath()).entryInfoList(QDir::Files | QDir::Hidden))
            if (temporary.match(f.fileName()).hasMatch() && f.size() > 0) {
                std::printf("writing\n");
                std::fflush(stdout);
                for (;;)
                    ::pause();
            }
    }

private:
    QString target_;
    double last_ = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    auto connection = tarv::db::Connection::Open(QString::fromLocal8Bit(argv[1]));
    if (!connection)
        return 3;
    tarv::exchange::ExchangeOptions options;
    options.databasePath = QString::fromLocal8Bit(argv[1]);
    StopWhileWriting progress(QString::fromLocal8Bit(argv[2]));
    try {
        tarv::exchange::WriteExchangeWorkbook(*connection, options, QString::fromLocal8Bit(argv[2]), progress);
    } catch (const tarv::exchange::ExchangeError &e) {
        std::fprintf(stderr, "%s\n", e.description.toUtf8().constData());
        return 4;
    }
    std::printf("finished without being stopped\n");
    return 5;
}
