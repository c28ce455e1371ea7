#pragma once

#include <QMap>
#include <QStringList>
#include <QTextStream>

class DevStore;

// "tolip-devserver admin ...": the district office's side and the test controls, working on the store of a
// data folder, also while the server runs on it. Returns the process exit status.
class AdminCommand
{
public:
    AdminCommand(DevStore& store, QTextStream& out, QTextStream& err, QTextStream& in);

    int run(const QStringList& args);

    static QString usage();

private:
    struct Parsed
    {
        QStringList words;
        QMap<QString, QString> options;
        bool flag(const char* name) const { return options.contains(QLatin1String(name)); }
        QString option(const char* name) const { return options.value(QLatin1String(name)); }
    };
    static Parsed parse(const QStringList& args);

    int schools();
    int users(const Parsed& p);
    int addUser(const Parsed& p);
    int budget(const Parsed& p);
    int reset(const Parsed& p);
    int deletion(const Parsed& p);
    int config(const Parsed& p);
    int pagu(const Parsed& p);
    int students(const Parsed& p);
    int maintenance(const Parsed& p);
    int release(const Parsed& p);
    int fault(const Parsed& p);
    int reference(const Parsed& p);
    int report(const Parsed& p);
    int events(const Parsed& p);
    int uploads(const Parsed& p);
    int fail(const QString& message);

    DevStore& m_store;
    QTextStream& m_out;
    QTextStream& m_err;
    QTextStream& m_in;
};
