#pragma once
// Stands in for the named mutex that keeps one running copy of the program per
// desktop session: a lock file named after the mutex in the user's runtime folder.
#include <QString>
#include <memory>

class QLockFile;

class SingleInstance
{
public:
    // folder: where the lock lives; empty means the user's runtime folder.
    explicit SingleInstance(const QString &name, const QString &folder = QString());
    ~SingleInstance();

    // True when this process holds the lock; false when another live process holds it.
    bool tryAcquire();
    bool alreadyExisted() const { return m_existed; }
    void release();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_existed = false;
};
