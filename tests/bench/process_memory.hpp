#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace vellacor::bench {

// The parent of a process, from /proc/PID/stat, or -1 when it is gone.
inline pid_t parent_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return -1;
  // The name in parentheses may hold spaces; the state and the parent follow its last ")".
  auto close = line.rfind(')');
  if (close == std::string::npos) return -1;
  char state = 0;
  int parent = -1;
  if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2) return -1;
  return parent;
}

// VmRSS of one process in KiB, 0 when it is gone.
inline long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// Resident memory of this process and every process below it (the web view's web and
// network processes), in KiB.
inline long resident_kib_with_children() {
  std::vector<pid_t> tree{::getpid()};
  std::vector<pid_t> all;
  if (DIR* proc = ::opendir("/proc")) {
    while (dirent* entry = ::readdir(proc)) {
      char* end = nullptr;
      long pid = std::strtol(entry->d_name, &end, 10);
      if (end != entry->d_name && *end == '\0') all.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
  }
  // Walk down level by level until no process of the list has a child left out.
  for (std::size_t at = 0; at < tree.size(); ++at) {
    for (pid_t pid : all) {
      if (parent_of(pid) == tree[at]) tree.push_back(pid);
    }
  }
  long total = 0;
  for (pid_t pid : tree) total += resident_kib(pid);
  return total;
}

}  // namespace vellacor::bench
