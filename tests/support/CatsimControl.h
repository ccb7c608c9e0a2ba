#pragma once

#include <string>
#include <string_view>

namespace tarvex::test {

// A client of catsim's control socket: one text line out, one reply line back ("ok", a state line, or
// "error: ..."). Raises std::runtime_error when the socket fails or catsim answers an error.
class CatsimControl {
public:
    explicit CatsimControl(const std::string& socketPath);
    ~CatsimControl();
    CatsimControl(const CatsimControl&) = delete;
    CatsimControl& operator=(const CatsimControl&) = delete;

    std::string Send(std::string_view line);

private:
    int fd_ = -1;
    std::string pending_;
};

} // namespace tarvex::test
