#include "app/HostAnswer.h"

#include <map>
#include <utility>


namespace app {
namespace {

std::map<std::string, HostAnswered>& waiting() {
  static std::map<std::string, HostAnswered> callbacks;
  return callbacks;
}

// Takes the callback off the list before calling it, so that it may wait again.
void answer(const std::string& method, bool done) {
  auto found = waiting().find(method);
  if (found == waiting().end()) return;
  HostAnswered answered = std::move(found->second);
  waiting().erase(found);
  if (answered) answered(done);
}

}  // namespace

void awaitHostAnswer(const std::string& method, HostAnswered answered) {
  answer(method, false);
  waiting()[method] = std::move(answered);
}

void hostAnswered(const std::string& method, bool done) { answer(method, done); }

void endHostCall(const std::string& method) { answer(method, false); }

}  // namespace app
