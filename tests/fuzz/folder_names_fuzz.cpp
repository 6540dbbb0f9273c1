// Arbitrary folders through FolderNames: every name shown is a short name
// (an alias holds a '~'), every host name is shown once, and typing what is
// shown selects that host name again.
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "services/files/folder_names.h"
#include "services/files/resolve_name.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kromatik;
  std::vector<std::string> folder;
  std::set<std::string> seen;
  std::string name;
  for (std::size_t i = 0; i <= size && folder.size() < 64; ++i) {
    if (i == size || data[i] == '\n' || data[i] == 0 || data[i] == '/') {
      if (!name.empty() && name != "." && name != ".." && seen.insert(name).second) folder.push_back(name);
      name.clear();
    } else {
      name += static_cast<char>(data[i]);
    }
  }
  // The quick look at a name's first stem character agrees with its basis.
  for (const std::string& host : folder)
    if (aliasBaseFirst(host) != aliasBasis(host).base.front()) std::abort();
  FolderNames all = FolderNames::matching("*.*");
  for (const std::string& host : folder) all.add(host, host.front() == '.');
  std::set<std::string> hosts, shown;
  FolderNames reversed = FolderNames::matching("*.*");
  for (auto it = folder.rbegin(); it != folder.rend(); ++it) reversed.add(*it, it->front() == '.');
  const std::vector<NamedEntry> listed = all.selected();
  // The folder's order changes nothing.
  const std::vector<NamedEntry> other = reversed.selected();
  if (listed.size() != other.size()) std::abort();
  for (std::size_t i = 0; i < listed.size(); ++i)
    if (listed[i].shortName != other[i].shortName || listed[i].hostName != other[i].hostName) std::abort();
  for (const NamedEntry& entry : listed) {
    if (!hosts.insert(entry.hostName).second) std::abort();
    if (!shown.insert(entry.shortName).second) std::abort();  // no two names alike
    FolderNames own = FolderNames::ofHostName(entry.hostName, 6);
    for (const std::string& host : folder) own.add(host, host.front() == '.');
    const std::vector<NamedEntry> presented = own.selected();
    if (presented.size() != 1 || presented.front().shortName != entry.shortName) std::abort();
    const bool alias = entry.shortName.find('~') != std::string::npos;
    if (!alias && shortNameOf(entry.shortName) != entry.shortName) std::abort();
    if (entry.shortName.size() > 12) std::abort();
    FolderNames again = FolderNames::matching(entry.shortName);
    for (const std::string& host : folder) again.add(host, host.front() == '.');
    const std::vector<NamedEntry> found = again.selected();
    if (found.size() != 1 || found.front().hostName != entry.hostName) std::abort();
  }
  return 0;
}
