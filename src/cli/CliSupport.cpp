/*
 * Helpers shared by the subcommands: option parsing that turns bad input into usage errors, output
 * that goes to stdout or is written to a file only as a whole, and error lines on stderr.
 */
#include "cli/CliSupport.h"

#include <QFile>
#include <cstdio>
#include <unistd.h>

namespace vorn::cli {

bool ParseSubcommand(QCommandLineParser& parser, const QStringList& args, const QString& synopsis,
                     const QString& description) {
    parser.setApplicationDescription(description);
    // Single-dash words such as -help are read as long options rather than as bundled letters.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    // The parser takes its first argument for the program's name: the subcommand stands there.
    QStringList full = args;
    if (!parser.parse(full))
        UsageError(parser.errorText() +
                   QStringLiteral(" (see vorn-cli %1 --help)").arg(args.at(0)));
    // Returns false after printing help so that the caller does nothing else.
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // Qt's first line names the program only; the subcommand's synopsis is more use.
        text.replace(0, text.indexOf(QLatin1Char('\n')), QStringLiteral("Usage: ") + synopsis);
        std::fputs(text.toUtf8().constData(), stdout);
        return false;
    }
    // Subcommands take options only, so any positional argument is an error.
    if (!parser.positionalArguments().isEmpty())
        UsageError(QStringLiteral("Unexpected argument \"%1\" (see vorn-cli %2 --help)")
                       .arg(parser.positionalArguments().constFirst(), args.at(0)));
    return true;
}

QString RequiredValue(const QCommandLineParser& parser, const QString& name) {
    const QString value = parser.value(name);
    // Whitespace alone counts as missing, yet the value is returned untrimmed.
    if (value.trimmed().isEmpty())
        UsageError(QStringLiteral("Missing option --%1").arg(name));
    return value;
}

qint64 NumberValue(const QCommandLineParser& parser, const QString& name, qint64 minimum) {
    bool ok = false;
    // An absent option reads as empty and fails the conversion; a value of 0 with minimum 1, or
    // 12x, fails too.
    const qint64 value = parser.value(name).toLongLong(&ok);
    if (!ok || value < minimum)
        UsageError(QStringLiteral("--%1 needs a whole number of at least %2, not \"%3\"")
                       .arg(name)
                       .arg(minimum)
                       .arg(parser.value(name)));
    return value;
}

Output::Output(const QString& path)
    : m_path(path) {
    // An empty path means stdout: no file is opened, and write and commit go there.
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    m_file = std::make_unique<QSaveFile>(path);
    if (!m_file->open(QIODevice::WriteOnly))
        throw CliError(
            ExitFailed,
            QStringLiteral("Cannot create the file \"%1\": %2").arg(path, m_file->errorString()));
}

Output::~Output() {
    // If the output is destroyed without a commit, for example after a write threw, the target
    // file is left as it was.
    if (m_file && m_file->isOpen())
        m_file->cancelWriting();
}

void Output::write(const QByteArray& bytes) {
    if (!m_file) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return;
    }
    // A short write is an error: it throws, and the destructor then cancels the file.
    if (m_file->write(bytes) != bytes.size())
        throw CliError(
            ExitFailed,
            QStringLiteral("Cannot write the file \"%1\": %2").arg(m_path, m_file->errorString()));
}

void Output::commit() {
    if (!m_file) {
        std::fflush(stdout);
        return;
    }
    if (!m_file->commit())
        throw CliError(
            ExitFailed,
            QStringLiteral("Cannot write the file \"%1\": %2").arg(m_path, m_file->errorString()));
}

// Nothing reaches path unless every byte is written.
void WriteFileAtomically(const QString& path, const QByteArray& bytes) {
    Output output(path);
    output.write(bytes);
    output.commit();
}

void PrintError(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stderr);
    std::fflush(stderr);
}

bool StderrIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

} // namespace vorn::cli
