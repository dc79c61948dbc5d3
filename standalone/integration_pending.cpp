// TEMPORARY: placeholders so the shared build links while the pieces below are
// being written. Each is deleted by whoever implements it.
namespace standalone {}
