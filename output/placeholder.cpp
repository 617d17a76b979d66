// Replaced as the output library grows.
