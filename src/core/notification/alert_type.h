#pragma once

namespace zarvo {

// The kind of a notice.
enum class AlertType { info, error, success };

}  // namespace zarvo
