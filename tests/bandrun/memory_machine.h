// A machine in memory for bandrun's runs: files by path, a current directory, a clock that only
// the pauses move, scripted programs that record how they were started, and a console that
// keeps what was printed.
#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bandrun/batch_lines.h"
#include "bandrun/machine.h"
#include "common/dos_names.h"

namespace bandrun::testing {

class MemoryHost : public Host {
 public:
  // Paths as the run names them, made absolute against the current directory.
  std::string resolve(const std::string& path) const {
    std::string full = path.starts_with('/') ? path : directory + "/" + path;
    if (full.starts_with("//")) full.erase(0, 1);
    for (std::size_t dot = full.find("/./"); dot != std::string::npos; dot = full.find("/./")) {
      full.erase(dot, 2);
    }
    if (full.ends_with("/.")) full.resize(full.size() - 2);
    for (const auto& [link, target] : links) {
      if (full == link || full.starts_with(link + "/")) return target + full.substr(link.size());
    }
    return full;
  }

  Result<std::string> readFile(const std::string& path) override {
    const auto found = files.find(resolve(path));
    if (found == files.end()) return Failure{kExitFailed, "No such file or directory"};
    return found->second;
  }
  std::optional<std::string> writeFile(const std::string& path, const std::string& bytes) override {
    if (unwritable.contains(resolve(path))) return "Read-only file system";
    files[resolve(path)] = bytes;
    times[resolve(path)] = ++wall;
    written.push_back(resolve(path));
    return std::nullopt;
  }
  std::optional<std::string> removeFile(const std::string& path) override {
    if (files.erase(resolve(path)) == 1) removed.push_back(resolve(path));
    times.erase(resolve(path));
    return std::nullopt;
  }
  std::optional<std::string> appendToFile(const std::string& path,
                                          const std::string& bytes) override {
    if (unwritable.contains(resolve(path))) return "Read-only file system";
    files[resolve(path)] += bytes;
    times[resolve(path)] = ++wall;
    return std::nullopt;
  }
  std::optional<std::string> replaceFiles(
      const std::vector<std::pair<std::string, std::string>>& replacements) override {
    for (const auto& [path, bytes] : replacements) {
      if (unwritable.contains(resolve(path))) return "Read-only file system";
    }
    for (const auto& [path, bytes] : replacements) {
      files[resolve(path)] = bytes;
      replaced.push_back(resolve(path));
    }
    return std::nullopt;
  }
  std::vector<std::string> directoryEntries(const std::string& path) override {
    std::vector<std::string> names = entriesOf(path);
    ++looks;
    if (onLook) onLook(looks);
    return names;
  }
  // A directory's names, without counting as one of the glue's looks.
  std::vector<std::string> entriesOf(const std::string& path) const {
    const std::string prefix = resolve(path) + "/";
    std::vector<std::string> names;
    for (const auto& [file, bytes] : files) {
      if (file.starts_with(prefix) && file.find('/', prefix.size()) == std::string::npos) {
        names.push_back(file.substr(prefix.size()));
      }
    }
    return names;
  }
  std::string pathIgnoringCase(const std::string& path) override {
    if (files.contains(resolve(path))) return path;
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    for (const std::string& entry : entriesOf(folder)) {
      if (!sameDosName(entry, name)) continue;
      if (slash == std::string::npos) return entry;
      std::string found = folder;
      found += '/';
      found += entry;
      return found;
    }
    return path;
  }
  std::optional<std::string> changeDirectory(const std::string& path) override {
    if (!directories.contains(resolve(path))) return "No such file or directory";
    directory = resolve(path);
    return std::nullopt;
  }
  std::string currentDirectory() override { return directory; }
  bool exists(const std::string& path) override { return files.contains(resolve(path)); }
  bool isExecutableFile(const std::string& path) override {
    return executables.contains(resolve(path));
  }
  std::string ownExecutable() override { return "/opt/bandfarm/bandrun"; }
  std::optional<std::string> hostPathOfDosName(const std::string& dosName) override {
    if (!bandfarm::namesDrive(dosName)) return bandfarm::hostPath(std::nullopt, dosName);
    const auto drive = drives.find(static_cast<char>(std::toupper(dosName[0])));
    if (drive == drives.end()) return std::nullopt;
    return bandfarm::hostPath(drive->second, dosName.substr(2));
  }
  std::int64_t millisecondsNow() override { return now; }
  void pause(int milliseconds) override {
    pauses.push_back(milliseconds);
    now += milliseconds;
    wall += milliseconds;
  }
  Result<std::string> readFileStart(const std::string& path, std::size_t bytes) override {
    Result<std::string> whole = readFile(path);
    if (auto* text = std::get_if<std::string>(&whole)) text->resize(std::min(bytes, text->size()));
    return whole;
  }
  std::optional<std::string> createExclusively(const std::string& path,
                                               const std::string& bytes) override {
    if (files.contains(resolve(path))) return kAlreadyThere;
    return writeFile(path, bytes);
  }
  std::optional<std::string> renameFile(const std::string& from, const std::string& to) override {
    const auto found = files.find(resolve(from));
    if (found == files.end()) return "No such file or directory";
    files[resolve(to)] = found->second;
    times[resolve(to)] = times[resolve(from)];
    files.erase(found);
    times.erase(resolve(from));
    return std::nullopt;
  }
  std::optional<std::string> makeDirectory(const std::string& path) override {
    directories.insert(resolve(path));
    return std::nullopt;
  }
  std::optional<std::int64_t> modificationTime(const std::string& path) override {
    if (!files.contains(resolve(path))) return std::nullopt;
    const auto time = times.find(resolve(path));
    return time == times.end() ? 0 : time->second;
  }
  std::optional<std::string> realDirectory(const std::string& path) override {
    const std::string full = resolve(path);
    if (!directories.contains(full)) return std::nullopt;
    return full;
  }
  std::optional<std::uint64_t> fileSize(const std::string& path) override {
    const auto found = files.find(resolve(path));
    if (found == files.end()) return std::nullopt;
    return found->second.size();
  }
  std::optional<std::string> programIdentity(const std::string& name) override {
    const auto found = programBuilds.find(name);
    if (found == programBuilds.end()) return std::nullopt;
    return found->second;
  }
  std::int64_t unixMillisecondsNow() override { return wall; }
  std::string computerName() override { return computer; }
  long long processId() override { return process; }
  bool processAlive(long long id) override { return id == process || alive.contains(id); }
  // A live process's identity: as set in `identities`, else one made of its id.
  std::optional<std::string> processStartIdentity(long long id) override {
    if (!processAlive(id)) return std::nullopt;
    const auto set = identities.find(id);
    return set == identities.end() ? "boot/" + std::to_string(id) : set->second;
  }

  std::string directory = "/job";
  std::map<std::string, std::string> files;  // absolute path -> bytes
  std::set<std::string> directories = {"/job"};
  std::set<std::string> executables;
  std::set<std::string> unwritable;
  std::map<char, std::string> drives;  // DOS_DRIVE_X
  std::vector<std::string> written;
  std::vector<std::string> removed;
  std::vector<std::string> replaced;  // by replaceFiles
  std::int64_t now = 0;
  // The wall clock (Unix ms): each write and pause moves it; a file put in `files` without a
  // time in `times` is from the epoch, older than anything a run writes.
  std::int64_t wall = 1'000'000'000;
  std::map<std::string, std::int64_t> times;
  std::map<std::string, std::string> links;  // a symbolic link to a directory -> the directory
  std::string computer = "here";
  long long process = 100;
  std::set<long long> alive;  // other live processes of this computer
  std::map<long long, std::string> identities;  // their start identities, when set
  std::map<std::string, std::string> programBuilds = {{"povray", "/usr/bin/povray 3.7"}};
  std::vector<int> pauses;
  int looks = 0;
  std::function<void(int look)> onLook;  // a part finishing while the glue waits
};

// The paths of `paths` that are the job's own files, bandrun's state under .bandrun/ left out.
inline std::vector<std::string> jobFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> job;
  std::copy_if(paths.begin(), paths.end(), std::back_inserter(job), [](const std::string& path) {
    return path.find("/.bandrun/") == std::string::npos;
  });
  return job;
}

// Programs that end as scripted, in the order they were started unless told otherwise.
class ScriptedPrograms : public Programs {
 public:
  using Action = std::function<ProgramEnd(const std::vector<std::string>& arguments)>;

  Started start(const std::vector<std::string>& arguments) override {
    started.push_back(arguments);
    const std::string program = programName(arguments.front());
    if (missing.contains(program)) return {0, ProgramEnd{EndKind::notStarted, 0, "not found"}};
    const auto id = static_cast<ChildId>(started.size());
    running[id] = arguments;
    ++atOnce;
    mostAtOnce = std::max(mostAtOnce, atOnce);
    return {id, {}};
  }

  Started startWith(const std::vector<std::string>& arguments, const ChildSetup& setup) override {
    setups.push_back(setup);
    return start(arguments);
  }

  // Lets `whileRunning` look in (move the clock, write a progress file) before one ends.
  std::optional<Ended> waitForAnyWithin(std::span<const ChildId> ids, int milliseconds) override {
    if (whileRunning && whileRunning(milliseconds)) return std::nullopt;
    return waitForAny(ids);
  }

  Ended waitForAny(std::span<const ChildId> ids) override {
    ChildId chosen = ids.front();
    if (endFirst) {
      for (const ChildId id : ids) {
        if (endFirst(running.at(id))) chosen = id;
      }
    }
    const std::vector<std::string> arguments = running.at(chosen);
    running.erase(chosen);
    --atOnce;
    ended.push_back(arguments);
    const auto action = actions.find(programName(arguments.front()));
    return {chosen, action == actions.end() ? ProgramEnd{} : action->second(arguments)};
  }

  ProgramEnd runCollecting(const std::vector<std::string>& arguments,
                           std::string& output) override {
    started.push_back(arguments);
    if (!collect) return ProgramEnd{EndKind::exited, 1, ""};
    return collect(arguments, output);
  }

  void sayWhenStopped(const std::string& text) override { stopText = text; }

  static std::string programName(const std::string& path) {
    return path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  }

  std::map<std::string, Action> actions;  // by program name; none: ends with status 0
  std::set<std::string> missing;          // programs that cannot start
  // What a program whose output is read prints, and how it ends.
  std::function<ProgramEnd(const std::vector<std::string>&, std::string& output)> collect;
  std::function<bool(const std::vector<std::string>&)> endFirst;  // which running one ends
  std::function<bool(int milliseconds)> whileRunning;  // true: none ends in this timed wait
  std::vector<ChildSetup> setups;                      // of each startWith
  std::vector<std::vector<std::string>> started;
  std::vector<std::vector<std::string>> ended;
  std::map<ChildId, std::vector<std::string>> running;
  int atOnce = 0;
  int mostAtOnce = 0;
  std::string stopText;  // what a stop would say now
};

class RecordingConsole : public Console {
 public:
  void print(std::string_view text) override { output += text; }
  void printFailure(std::string_view text) override { failures += text; }
  bool lost() const override { return false; }
  std::optional<int> terminalWidth() override { return width; }
  std::optional<int> width;  // a terminal of that width; nothing: a file
  std::string output;
  std::string failures;
};

struct MemoryMachine {
  MemoryHost host;
  ScriptedPrograms programs;
  RecordingConsole console;
  Machine machine{host, programs, console};
};

// A band image as bandrender cuts it: the 18-byte header, then `rows` rows of `width` pixels.
inline std::string bandImage(int width, int firstRow, int rows, int height = 48) {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  const auto put16 = [&bytes](std::size_t at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
  };
  put16(10, firstRow);
  put16(12, width);
  put16(14, height);
  bytes[16] = 24;
  return bytes + std::string(static_cast<std::size_t>(3 * width * rows), '\x40');
}

inline ProgramEnd exitedWith(int status) { return ProgramEnd{EndKind::exited, status, ""}; }

// A job's batch files as bandjobs writes them: CR LF line ends, GLUE unset.
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline std::string partFile(int part, int parts, const std::string& glueDirectory = "") {
  std::vector<std::string> lines = {"rem part" + std::to_string(part) + ".bat",
                                    "POVRAY -p -a -v +d -w64 -h48 -ichess.pov -o" + glueDirectory +
                                        "part" + std::to_string(part) + ".tga -s" +
                                        std::to_string((part - 1) * 16) + " -e" +
                                        std::to_string(part * 16),
                                    "echo Done. > TGA" + std::to_string(part) + "DONE.FLG"};
  if (part == parts) {
    if (!glueDirectory.empty())
      lines.push_back("CD " + glueDirectory.substr(0, glueDirectory.size() - 1));
    lines.push_back("call " + glueDirectory + "glue.bat");
  }
  return crlf(lines);
}

inline std::string glueFile(int parts, bool glueDirectory = false) {
  std::vector<std::string> lines = {"@echo off", ":WAIT",
                                    "echo Waiting for all parts to finish..."};
  std::string bandcat = "if exist bandcat.exe bandcat chess";
  for (int part = 1; part <= parts; ++part) {
    lines.push_back("if not exist tga" + std::to_string(part) + "done.flg goto WAIT");
    bandcat += " part" + std::to_string(part) + ".tga";
  }
  lines.push_back(bandcat);
  lines.emplace_back("if exist process.bat call process.bat chess");
  lines.emplace_back("del tga?done.flg");
  if (glueDirectory) lines.emplace_back("cd..");
  lines.emplace_back("beep");
  lines.emplace_back("exit");
  return crlf(lines);
}

// Writes a job of `parts` parts into /job (GLUE unset).
inline void putJob(MemoryHost& host, int parts) {
  for (int part = 1; part <= parts; ++part) {
    host.files["/job/part" + std::to_string(part) + ".bat"] = partFile(part, parts);
  }
  host.files["/job/glue.bat"] = glueFile(parts);
}

}  // namespace bandrun::testing
