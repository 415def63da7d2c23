#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <future>

// The pictures that layout records name. Each is decoded, and stretched if its control says
// so, once per process and off the GUI thread: a window's build asks for its pictures first
// and takes them last, so that decoding runs while its captions and controls are made, and
// a window built again (an information window after a close) finds them done.
namespace forms::pictures {

// The picture at path, stretched to size unless size is empty; a null image if it cannot be
// read. Starts the work unless it is done or under way.
std::shared_future<QImage> request(const QString& path, QSize size);

} // namespace forms::pictures
