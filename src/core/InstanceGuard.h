#pragma once

#include <QString>

// A machine-wide name held by this process while it runs, marking a running instance.
// The operating system frees it when the process ends, however it ends: an abstract-namespace
// local socket leaves no file behind that could be deleted, squatted or left stale.
class InstanceGuard
{
public:
    explicit InstanceGuard(const QString& name);
    ~InstanceGuard();
    InstanceGuard(const InstanceGuard&) = delete;
    InstanceGuard& operator=(const InstanceGuard&) = delete;

    // False when another process holds the name.
    bool acquired() const { return m_acquired; }

private:
    int m_socket = -1;
    bool m_acquired = false;
};
