#pragma once

#include <QCommandLineParser>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace vorn::cli {

// The exit status of vorn-cli: done, the server (or the file system) refused what was asked, or
// the command line or the connection could not be used.
enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

// Ends a subcommand with its status and one line for stderr.
class CliError : public std::runtime_error {
public:
    CliError(int code, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_code(code)
        , m_message(message) {}
    int code() const { return m_code; }
    const QString& message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};

[[noreturn]] inline void UsageError(const QString& message) {
    throw CliError(ExitUsage, message);
}

// Parses a subcommand's arguments (args[0] is the subcommand). Returns false when --help was
// asked for: the help has then been printed to stdout. A bad argument raises a usage error.
bool ParseSubcommand(QCommandLineParser& parser, const QStringList& args, const QString& synopsis,
                     const QString& description);

// The value of a required option; a usage error naming it when it is missing.
QString RequiredValue(const QCommandLineParser& parser, const QString& name);
// A whole number of at least `minimum`; a usage error otherwise.
qint64 NumberValue(const QCommandLineParser& parser, const QString& name, qint64 minimum);

// Where a subcommand writes: stdout, or a file written through a temporary file beside it that
// replaces the file only at commit(), so a failed run leaves no half-written output.
class Output {
public:
    explicit Output(const QString& path); // empty: stdout
    ~Output();
    void write(const QByteArray& bytes);
    void write(const QString& text) { write(text.toUtf8()); }
    void commit();

private:
    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_buffer;
};

// Writes a whole file through a temporary file and rename. Raises a failure naming the file.
void WriteFileAtomically(const QString& path, const QByteArray& bytes);

// A line to stderr.
void PrintError(const QString& line);
// Whether stderr (where progress goes) is a terminal.
bool StderrIsTerminal();

} // namespace vorn::cli
