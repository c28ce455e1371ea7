#pragma once

// Icon of a plain message box.
enum class MessageKind { Error, Warning, Information, Question };
