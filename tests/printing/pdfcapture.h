#pragma once
// Print jobs caught as PDF files, and their text as pdftotext reads it back.
#include "foundation/printdevice.h"
#include "printing/printpreview.h"

#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

class PdfCapture
{
public:
    PdfCapture()
    {
        SetPrintDeviceFactory(
            [this](const QString &jobName, const QString &printerName) -> std::unique_ptr<QPagedPaintDevice> {
                const QString path = m_dir.filePath(QStringLiteral("job%1.pdf").arg(files.size()));
                files << path;
                jobNames << jobName;
                printerNames << printerName;
                auto writer = std::make_unique<QPdfWriter>(path);
                writer->setResolution(600);
                writer->setPageSize(pageSize);
                return writer;
            });
    }
    ~PdfCapture() { SetPrintDeviceFactory(nullptr); }

    // The text of a PDF, laid out as printed; pages end with a form feed.
    static QString Text(const QString &path)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            qFatal("pdftotext failed on %s", qPrintable(path));
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QString lastText() const { return files.isEmpty() ? QString() : Text(files.last()); }

    QStringList files;
    QStringList jobNames;
    // The printer each job was sent to; empty for the default printer.
    QStringList printerNames;
    // The continuous forms the store prints its notes on.
    QPageSize pageSize{QSizeF(241, 280), QPageSize::Millimeter};

private:
    QTemporaryDir m_dir;
};

// The preview window replaced: a previewed document is drawn as a job of the capture,
// so a test reads it as it reads a printed one; the titles say what was previewed.
class PreviewCapture : public IPrintPreview
{
public:
    PreviewCapture() { SetPrintPreview(this); }
    ~PreviewCapture() override { SetPrintPreview(nullptr); }
    void Preview(const QString &title, const DocumentRenderer &render) override
    {
        titles << title;
        if (std::unique_ptr<QPagedPaintDevice> device = OpenPrintDevice(title))
            render(*device);
    }
    QStringList titles;
};

// Text without blanks: cells are compared by content, not by where pdftotext puts spaces.
inline QString Squeezed(const QString &text)
{
    QString s = text;
    s.remove(QRegularExpression(QStringLiteral("[ \\t\\x{3000}]")));
    return s;
}

inline QStringList SqueezedLines(const QString &text)
{
    QStringList out;
    for (const QString &line : text.split(QLatin1Char('\n')))
        out << Squeezed(line);
    return out;
}

inline int Pages(const QString &text)
{
    return static_cast<int>(text.count(QLatin1Char('\f')));
}
