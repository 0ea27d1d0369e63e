#include "cli/output_file.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <memory>

namespace scorvia::cli {

namespace {

// The file to write: one beside `path` that becomes it on commit, or, for a target that is no
// regular file (a pipe, a device), that target itself, as there is nothing to keep.
class Output {
public:
    explicit Output(const std::string& path) {
        const QString name = QString::fromStdString(path);
        const QFileInfo info(name);
        if (info.exists() && !info.isFile()) {
            m_direct = std::make_unique<QFile>(name);
        } else {
            m_save = std::make_unique<QSaveFile>(name);
        }
    }
    QIODevice& Device() { return m_save ? static_cast<QIODevice&>(*m_save) : *m_direct; }
    bool Open(std::string& error) {
        if (!Device().open(QIODevice::WriteOnly)) {
            error = Device().errorString().toStdString();
            return false;
        }
        return true;
    }
    /// Completes the file; nothing of it replaces the target when anything failed.
    bool Commit(std::string& error) {
        // Flushed first: a commit does not look at an error of its own last write.
        QFileDevice& file = m_save ? static_cast<QFileDevice&>(*m_save) : *m_direct;
        const bool done =
            file.flush() && file.error() == QFileDevice::NoError && (!m_save || m_save->commit());
        if (!done) {
            error = Device().errorString().toStdString();
        }
        return done;
    }

private:
    std::unique_ptr<QSaveFile> m_save;
    std::unique_ptr<QFile> m_direct;
};

} // namespace

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error) {
    Output file(path);
    if (!file.Open(error)) {
        return false;
    }
    if (file.Device().write(bytes.data(), static_cast<qint64>(bytes.size())) !=
        static_cast<qint64>(bytes.size())) {
        error = file.Device().errorString().toStdString();
        return false; // the unfinished file is dropped with `file`
    }
    return file.Commit(error);
}

bool WriteOutputPng(const std::string& path, const QImage& image, std::string& error) {
    Output file(path);
    if (!file.Open(error)) {
        return false;
    }
    QImageWriter writer(&file.Device(), "png");
    if (!writer.write(image)) {
        error = writer.errorString().toStdString();
        return false;
    }
    return file.Commit(error);
}

} // namespace scorvia::cli
