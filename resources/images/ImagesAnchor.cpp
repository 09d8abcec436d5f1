// The image resources need a library to live in; this file gives the library its one source.
namespace mvt {
int imagesAnchor = 0;
} // namespace mvt
